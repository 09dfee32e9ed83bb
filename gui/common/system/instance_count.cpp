#include "common/system/instance_count.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>
#include <utility>

namespace tarnwick {
namespace {

// The instance files in the temporary folder: a lock file per running instance and the gate.
// Emptying the folder leaves them, since they are the count itself.
constexpr std::string_view kInstanceFilePrefix = ".instance-";
constexpr const char* kGateFile = ".instance-gate";
constexpr std::string_view kLockFilePrefix = ".instance-lock-";
constexpr const char* kProgramFolderInstances = "/.instances";

// A file descriptor that is closed when it goes.
class FileHandle {
public:
    explicit FileHandle(int fd = -1) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileHandle& operator=(FileHandle&&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

// The entries of an open folder, read through a descriptor of their own.
DirectoryHandle listDirectory(const FileHandle& folder) {
    FileHandle copy(::dup(folder.get()));
    if (!copy.valid()) return nullptr;
    DirectoryHandle listing(::fdopendir(copy.get()));
    if (listing) copy.release();  // the listing closes it
    return listing;
}

bool lockFile(int fd, int operation) {
    while (::flock(fd, operation) != 0)
        if (errno != EINTR) return false;
    return true;
}

// The temporary folder itself, never through a link.
FileHandle openFolder(const std::string& programTempDir) {
    return FileHandle(::open(programTempDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A new lock file of this instance, made and locked: its name goes to name. The names of
// instances that ended without leaving may still be there, so a taken name moves on.
FileHandle newLockFile(const FileHandle& folder, std::string& name) {
    const std::string stem = std::string(kLockFilePrefix) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + std::to_string(attempt);
        // Close-on-exec: a program started from here must not keep this instance's lock alive.
        FileHandle lock(::openat(folder.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!lock.valid()) {
            if (errno == EEXIST) continue;
            return lock;
        }
        if (lockFile(lock.get(), LOCK_EX | LOCK_NB)) return lock;
        ::unlinkat(folder.get(), name.c_str(), 0);
        return FileHandle();
    }
    return FileHandle();
}

// Held around every change and count of the lock files; released when it goes.
class GateLock {
public:
    explicit GateLock(const FileHandle& folder)
        : gate_(folder.valid() ? ::openat(folder.get(), kGateFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)
                               : -1),
          held_(gate_.valid() && lockFile(gate_.get(), LOCK_EX)) {}
    bool held() const { return held_; }

private:
    FileHandle gate_;  // the lock goes with the descriptor
    bool held_;
};

// The lock files of running instances other than the one named; a file whose instance ended
// without leaving is unlocked and is removed. Called with the gate held.
int countOtherInstances(const FileHandle& folder, const std::string& ownName) {
    DirectoryHandle listing = listDirectory(folder);
    if (!listing) return 0;
    int count = 0;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (!name.starts_with(kLockFilePrefix) || name == ownName) continue;
        FileHandle other(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!other.valid()) continue;
        if (lockFile(other.get(), LOCK_EX | LOCK_NB))
            ::unlinkat(folder.get(), name.c_str(), 0);
        else if (errno == EWOULDBLOCK)
            ++count;
    }
    return count;
}

}  // namespace

InstanceCount::~InstanceCount() {
    if (lockFile_ < 0) return;
    ::unlinkat(folder_, lockName_.c_str(), 0);
    ::close(lockFile_);
    ::close(folder_);
}

void InstanceCount::EnterInstance(const std::string& programTempDir) noexcept {
    if (lockFile_ >= 0 || programTempDir.empty()) return;
    try {
        FileHandle folder = openFolder(programTempDir);
        GateLock gate(folder);
        if (!gate.held()) return;
        std::string name;
        FileHandle lock = newLockFile(folder, name);
        if (!lock.valid()) return;
        lockFile_ = lock.release();
        folder_ = folder.release();
        lockName_ = std::move(name);
    } catch (...) {
        // start-up goes on without an instance count
    }
}

void InstanceCount::LeaveInstance(const std::string& programTempDir) noexcept {
    if (lockFile_ < 0) return;
    try {
        FileHandle ownFolder(std::exchange(folder_, -1));
        FileHandle folder = programTempDir.empty() ? FileHandle() : openFolder(programTempDir);
        GateLock gate(folder);
        ::unlinkat(ownFolder.get(), lockName_.c_str(), 0);
        ::close(std::exchange(lockFile_, -1));
        lockName_.clear();
        if (gate.held() && countOtherInstances(folder, {}) == 0) ClearProgramTempDir(programTempDir);
    } catch (...) {
        // shut-down goes on
    }
}

int InstanceCount::OtherInstances(const std::string& programTempDir) const noexcept {
    if (programTempDir.empty()) return 0;
    try {
        FileHandle folder = openFolder(programTempDir);
        GateLock gate(folder);
        if (!gate.held()) return 0;
        return countOtherInstances(folder, lockName_);
    } catch (...) {  // nothing may leave this noexcept function
        return 0;
    }
}

void InstanceCount::ClearProgramTempDir(const std::string& programTempDir) noexcept {
    if (programTempDir.empty() || programTempDir.find("Tarnwick") == std::string::npos) return;
    FileHandle folder = openFolder(programTempDir);
    if (!folder.valid()) return;
    DirectoryHandle listing = listDirectory(folder);
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing.get())) {
        if (std::string_view(entry->d_name).starts_with(kInstanceFilePrefix)) continue;
        struct stat info {};
        if (::fstatat(folder.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode)) continue;
        ::unlinkat(folder.get(), entry->d_name, 0);  // a file in use goes all the same; a failure is passed over
    }
}

std::string ProgramFolderInstanceDir(const std::string& programDir) {
    if (programDir.empty()) return "";
    const std::string folder = programDir + kProgramFolderInstances;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
    struct stat info {};
    // the folder itself, never through a link
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "";
    return folder;
}

}  // namespace tarnwick
