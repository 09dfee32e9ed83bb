#include "automation/file_replacement.h"

#include "automation/file_errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace automation {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

}  // namespace

bool pathTaken(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void raiseFileWriteError(const FileWriteFailure& failure) {
    raiseFileError(failure.error, failure.step == FileWriteStep::Staging ? FileAccess::Creating : FileAccess::Existing);
}

FileReplacement::FileReplacement(std::string path, mode_t permissions, FileWriteRaiser raise)
    : path_(std::move(path)), permissions_(permissions), raise_(raise ? raise : &raiseFileWriteError) {
    const std::filesystem::path place(path_);
    const std::string name = place.filename().string();
    if (name.empty()) fail(FileWriteStep::Staging, EISDIR);
    std::string pattern = (place.parent_path() / ("." + name + ".partial-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) fail(FileWriteStep::Staging, errno);
    folder_ = std::move(pattern);
    record_.emplace(folder_);
    staged_ = folder_ + "/" + name;
}

FileReplacement::~FileReplacement() {
    file_.reset(-1);
    if (!staged_.empty()) ::unlink(staged_.c_str());
    if (!folder_.empty()) ::rmdir(folder_.c_str());
}

void FileReplacement::fail(FileWriteStep step, int error) const {
    const FileWriteFailure failure{path_, step, error};
    raise_(failure);
    raiseFileWriteError(failure);  // a raiser that returned
}

void FileReplacement::openStaged() {
    file_.reset(::open(staged_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions_));
    if (file_.get() < 0) fail(FileWriteStep::Staging, errno);
}

void FileReplacement::write(std::string_view bytes) {
    if (file_.get() < 0) openStaged();
    if (buffer_.size() + bytes.size() > kBufferSize) flush();
    if (bytes.size() >= kBufferSize) {
        if (!WriteAll(file_.get(), bytes.data(), bytes.size())) fail(FileWriteStep::Writing, errno);
        return;
    }
    if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
    buffer_ += bytes;
}

void FileReplacement::flush() {
    if (!WriteAll(file_.get(), buffer_.data(), buffer_.size())) fail(FileWriteStep::Writing, errno);
    buffer_.clear();
}

void FileReplacement::finishWriting() {
    if (file_.get() < 0) {
        // Nothing written here: an empty file, unless a writer of its own made it.
        if (pathTaken(staged_)) return;
        openStaged();
    }
    flush();
    // On disk before it takes the name, so that a crash never leaves an empty file in place.
    if (::fsync(file_.get()) != 0 || !file_.close()) fail(FileWriteStep::Writing, errno);
}

// The user's choice of who may read or run the file outlives a rewrite of it; rights that the
// caller's permissions withhold (a file that holds passwords) are not given back.
void FileReplacement::takeExistingMode() {
    struct stat existing {};
    if (::stat(path_.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return;
    const mode_t mode = existing.st_mode & (permissions_ | S_IXUSR | S_IXGRP | S_IXOTH) & 0777;
    if (::chmod(staged_.c_str(), mode) != 0) fail(FileWriteStep::Writing, errno);
}

void FileReplacement::replaceExisting() {
    finishWriting();
    takeExistingMode();
    if (::rename(staged_.c_str(), path_.c_str()) != 0) fail(FileWriteStep::Replacing, errno);
}

bool FileReplacement::placeNew() {
    finishWriting();
    int error = ::link(staged_.c_str(), path_.c_str()) == 0 ? 0 : errno;
    if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP) {
        // A file system without hard links: a plain rename, when nothing took the name meanwhile.
        if (pathTaken(path_)) return false;
        error = ::rename(staged_.c_str(), path_.c_str()) == 0 ? 0 : errno;
    }
    if (error == EEXIST) return false;
    if (error != 0) fail(FileWriteStep::Placing, error);
    return true;
}

}  // namespace automation
