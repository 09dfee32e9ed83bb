#pragma once
// A file written under a staging name beside its place and put in place whole, so that a
// failed or interrupted write never leaves a half-written file under the real name: the
// staging folder ".<name>.partial-XXXXXX" (hidden, beside the file) goes with the object
// unless the file was placed, and is recorded meanwhile (see staging_records.h). A file it
// replaces keeps its mode, less any read or write right that the permissions given withhold.
// Failures carry the errno and the step; each caller raises them in its own words.

#include "automation/file_handle.h"
#include "automation/staging_records.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace automation {

// Whether anything (a file, a folder, a link) has that name.
bool pathTaken(const std::string& path);

enum class FileWriteStep {
    Staging,    // making the staging folder or file: the folder of the path cannot take a file
    Writing,    // writing, flushing or closing the staged file
    Placing,    // putting it under a name that no file has
    Replacing,  // putting it over the file of that name
};

struct FileWriteFailure {
    std::string path;  // the file's own name, never the staging one
    FileWriteStep step;
    int error;  // the errno value
};

// Raises a failure; it does not return.
using FileWriteRaiser = void (*)(const FileWriteFailure& failure);

// VB's run-time file error of the failure: a missing folder while staging is "Path not found".
[[noreturn]] void raiseFileWriteError(const FileWriteFailure& failure);

class FileReplacement {
public:
    // Raises a failure when the folder of path cannot take a new file. permissions are those
    // of a new file before the process's umask.
    explicit FileReplacement(std::string path, mode_t permissions = 0666, FileWriteRaiser raise = &raiseFileWriteError);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    const std::string& path() const { return path_; }
    // Where a writer of its own may create the staged file (nothing is there before).
    const std::string& stagedPath() const { return staged_; }

    // Appends bytes to the staged file (made on the first call), through a buffer of its own.
    void write(std::string_view bytes);
    // Puts the staged file in place, replacing a file of that name and taking its mode.
    void replaceExisting();
    // Puts the staged file in place when no file has that name; false (nothing changed)
    // when one has.
    bool placeNew();

private:
    void openStaged();
    void flush();
    void finishWriting();
    void takeExistingMode();
    [[noreturn]] void fail(FileWriteStep step, int error) const;

    std::string path_;
    mode_t permissions_;
    FileWriteRaiser raise_;
    std::string folder_;
    std::string staged_;
    std::optional<StagingRecord> record_;  // goes after the folder
    FileHandle file_;
    std::string buffer_;
};

}  // namespace automation
