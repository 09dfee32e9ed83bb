#pragma once
// A file written under a staging name beside its place and put in place whole, so that a
// failed or interrupted write never leaves a half-written file under the real name: the
// staging folder (hidden, beside the file) goes with the object unless the file was placed.

#include "system/file_handle.h"

#include <sys/types.h>

#include <string>
#include <string_view>

namespace zelk {

// Whether anything (a file, a folder, a link) has that name.
bool PathTaken(const std::string& path);

class FileReplacement {
public:
    // Raises a file error when the folder of path cannot take a new file. permissions are
    // those of the new file before the process's umask.
    explicit FileReplacement(std::string path, mode_t permissions = 0666);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    const std::string& path() const { return path_; }
    // Where a writer of its own may create the staged file (nothing is there before).
    const std::string& stagedPath() const { return staged_; }

    // Appends bytes to the staged file (made on the first call), through a buffer of its
    // own; raises a file error.
    void write(std::string_view bytes);
    // Puts the staged file in place, replacing a file of that name.
    void replaceExisting();
    // Puts the staged file in place when no file has that name; false (nothing changed)
    // when one has.
    bool placeNew();

private:
    void openStaged();
    void flush();
    void finishWriting();
    [[noreturn]] void raise(const char* action, int error) const;

    std::string path_;
    mode_t permissions_;
    std::string folder_;
    std::string staged_;
    FileHandle file_;
    std::string buffer_;
};

}  // namespace zelk
