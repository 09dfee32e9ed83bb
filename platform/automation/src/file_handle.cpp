/*
 * Writes a whole buffer to a descriptor, going on after short or interrupted writes; on false,
 * part of it may already be written.
 */
#include "automation/file_handle.h"

#include <cerrno>

namespace automation {

bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace automation
