#pragma once
// A file descriptor that is closed when it goes.

#include <unistd.h>

#include <cstddef>
#include <utility>

namespace automation {

class FileHandle {
public:
    explicit FileHandle(int fd = -1) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int get() const { return fd_; }
    // Hands the descriptor to a new owner (a directory stream, say).
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // False when the close reports an error (a write that failed late).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Writes all of bytes, going on after interruptions; false with errno set on failure.
bool WriteAll(int fd, const char* bytes, std::size_t size);

}  // namespace automation
