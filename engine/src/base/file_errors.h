#pragma once
// File-system failures of the engine, raised as the VB run-time file errors that the engine's
// callers know (automation/file_errors.h: 53 file not found, 70 permission denied, 75
// path/file access error...) with the engine's own description.

#include <string>

namespace automation {
struct FileWriteFailure;
}

namespace registry {
class FolderError;
}

namespace zelk {

inline constexpr const char* kEngineRuntimeSource = "Zelk";

// Raises the error for a failed system call on path; error is the errno value.
[[noreturn]] void RaiseFileError(const std::string& action, const std::string& path, int error);

// Raises a failure of the shared file writer the same way, as "Cannot write <path>: <reason>"
// or, when the file it replaces is in the way, "Cannot replace <path>: <reason>".
[[noreturn]] void RaiseFileWriteFailure(const automation::FileWriteFailure& failure);

// Raises a folder that cannot be used as a path/file access error with its message.
[[noreturn]] void RaiseFolderError(const registry::FolderError& failure);

}  // namespace zelk
