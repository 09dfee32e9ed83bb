#pragma once
// One owner for a C stdio file: closed when the owner goes, or explicitly when the caller
// must know whether the close (and so the last buffered write) succeeded.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace vumo {

struct CFileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

using CFile = std::unique_ptr<std::FILE, CFileCloser>;

// Opens path with an fopen mode; an empty owner when the file cannot be opened.
inline CFile openCFile(const std::string& path, const char* mode) { return CFile(std::fopen(path.c_str(), mode)); }

// Makes the file, readable and writable by its owner only, when it does not exist yet: logs
// and record files show the rows and the errors of the user's databases. An existing file
// keeps its mode; failures are left to the open that follows.
inline void createOwnerOnlyFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor >= 0) ::close(descriptor);
}

// Hands what was written to the operating system and has it put on disk; false when either fails.
inline bool syncCFile(CFile& file) {
    if (!file) return true;
    return std::fflush(file.get()) == 0 && ::fsync(::fileno(file.get())) == 0;
}

// Closes the file now; false when the close reported an error. The owner is empty afterwards.
inline bool closeCFile(CFile& file) {
    if (!file) return true;
    return std::fclose(file.release()) == 0;
}

}  // namespace vumo
