#include "common/instance_count.h"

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

constexpr std::string_view kInstanceFolder = "/instances";
constexpr const char* kGateFile = "gate";
constexpr std::string_view kLockFilePrefix = "instance-";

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

// The folder of lock files, made (mode 0700) when missing; refused when it is a link or
// another user's.
FileHandle openInstanceFolder(const std::string& programTempDir) {
    const std::string path = programTempDir + std::string(kInstanceFolder);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return FileHandle();
    FileHandle folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder.valid() || ::fstat(folder.get(), &info) != 0 || info.st_uid != ::geteuid()) return FileHandle();
    return folder;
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

std::string fileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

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
    ::unlink(lockPath_.c_str());
    ::close(lockFile_);
}

void InstanceCount::EnterInstance(const std::string& programTempDir) noexcept {
    if (lockFile_ >= 0 || programTempDir.empty()) return;
    try {
        FileHandle folder = openInstanceFolder(programTempDir);
        GateLock gate(folder);
        if (!gate.held()) return;
        std::string path = programTempDir + std::string(kInstanceFolder) + "/" + std::string(kLockFilePrefix) +
                           std::to_string(::getpid()) + "-XXXXXX";
        // Close-on-exec: a program started from here must not keep this instance's lock alive.
        FileHandle lock(::mkostemp(path.data(), O_CLOEXEC));
        if (!lock.valid()) return;
        if (!lockFile(lock.get(), LOCK_EX | LOCK_NB)) {
            ::unlink(path.c_str());
            return;
        }
        lockFile_ = lock.release();
        lockPath_ = std::move(path);
    } catch (...) {
        // start-up goes on without an instance count
    }
}

void InstanceCount::LeaveInstance(const std::string& programTempDir) noexcept {
    if (lockFile_ < 0) return;
    try {
        FileHandle folder = programTempDir.empty() ? FileHandle() : openInstanceFolder(programTempDir);
        GateLock gate(folder);
        ::unlink(lockPath_.c_str());
        ::close(std::exchange(lockFile_, -1));
        lockPath_.clear();
        if (gate.held() && countOtherInstances(folder, {}) == 0) ClearProgramTempDir(programTempDir);
    } catch (...) {
        // shut-down goes on
    }
}

int InstanceCount::OtherInstances(const std::string& programTempDir) const noexcept {
    if (programTempDir.empty()) return 0;
    try {
        FileHandle folder = openInstanceFolder(programTempDir);
        GateLock gate(folder);
        if (!gate.held()) return 0;
        return countOtherInstances(folder, lockPath_.empty() ? std::string() : fileNameOf(lockPath_));
    } catch (...) {
        return 0;
    }
}

void InstanceCount::ClearProgramTempDir(const std::string& programTempDir) noexcept {
    if (programTempDir.empty() || programTempDir.find("Tarnwick") == std::string::npos) return;
    FileHandle folder(::open(programTempDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) return;
    DirectoryHandle listing = listDirectory(folder);
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing.get())) {
        struct stat info {};
        if (::fstatat(folder.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode)) continue;
        ::unlinkat(folder.get(), entry->d_name, 0);  // a file in use goes all the same; a failure is passed over
    }
}

}  // namespace tarnwick
