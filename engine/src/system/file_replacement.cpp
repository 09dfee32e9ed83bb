/*
 * Writes a file under a temporary folder beside its target and gives it the target's name only
 * once it is complete. Calls to write gather in a buffer, then either replaceExisting or placeNew
 * flushes, syncs and closes the staged file and moves it into place. The destructor removes
 * whatever staging remains.
 */
#include "system/file_replacement.h"

#include "base/file_errors.h"
#include "system/path_parts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zelk {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

}  // namespace

// lstat does not follow links, so a symbolic link whose target is missing still counts as taken.
bool PathTaken(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

FileReplacement::FileReplacement(std::string path, mode_t permissions)
    : path_(std::move(path)), permissions_(permissions) {
    const std::string name = FileNameOf(path_);
    if (name.empty()) RaiseFileError("Cannot write", path_, EISDIR);
    // Staging in the target's own folder keeps both names on one file system, which rename and
    // link need.
    std::string pattern = FolderPrefixOf(path_) + "." + name + ".partial-XXXXXX";
    if (!::mkdtemp(pattern.data())) raise("Cannot write", errno);
    folder_ = std::move(pattern);
    staged_ = folder_ + "/" + name;
}

FileReplacement::~FileReplacement() {
    // The order matters: rmdir succeeds only on an empty folder, so the staged name goes first.
    // After a rename that name is already gone and the failed unlink is ignored.
    file_.reset(-1);
    if (!staged_.empty()) ::unlink(staged_.c_str());
    if (!folder_.empty()) ::rmdir(folder_.c_str());
}

void FileReplacement::raise(const char* action, int error) const { RaiseFileError(action, path_, error); }

void FileReplacement::openStaged() {
    file_.reset(::open(staged_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions_));
    if (file_.get() < 0) raise("Cannot write", errno);
}

void FileReplacement::write(std::string_view bytes) {
    if (file_.get() < 0) openStaged();
    // Buffered bytes go out before a large piece is written directly, which keeps the file in call
    // order.
    if (buffer_.size() + bytes.size() > kBufferSize) flush();
    if (bytes.size() >= kBufferSize) {
        if (!WriteAll(file_.get(), bytes.data(), bytes.size())) raise("Cannot write", errno);
        return;
    }
    if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
    buffer_ += bytes;
}

void FileReplacement::flush() {
    if (!WriteAll(file_.get(), buffer_.data(), buffer_.size())) raise("Cannot write", errno);
    buffer_.clear();
}

void FileReplacement::finishWriting() {
    if (file_.get() < 0) {
        // Nothing written here: an empty file, unless a writer of its own made it.
        if (PathTaken(staged_)) return;
        openStaged();
    }
    flush();
    // On disk before it takes the name, so that a crash never leaves an empty file in place.
    if (::fsync(file_.get()) != 0 || !file_.close()) raise("Cannot write", errno);
}

void FileReplacement::replaceExisting() {
    finishWriting();
    if (::rename(staged_.c_str(), path_.c_str()) != 0) raise("Cannot replace", errno);
}

bool FileReplacement::placeNew() {
    finishWriting();
    // link fails with EEXIST when the name exists, so an existing file is never overwritten here,
    // whereas rename would replace it.
    int error = ::link(staged_.c_str(), path_.c_str()) == 0 ? 0 : errno;
    if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP) {
        // A file system without hard links: a plain rename, when nothing took the name meanwhile.
        if (PathTaken(path_)) return false;
        error = ::rename(staged_.c_str(), path_.c_str()) == 0 ? 0 : errno;
    }
    if (error == EEXIST) return false;
    if (error != 0) raise("Cannot write", error);
    return true;
}

}  // namespace zelk
