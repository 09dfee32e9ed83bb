#pragma once
// File-system failures of the engine, raised as the VB run-time errors that the engine's
// callers know: 53 file not found, 70 permission denied, 75 path/file access error.

#include <string>

namespace registry {
class FolderError;
}

namespace zelk {

inline constexpr const char* kEngineRuntimeSource = "Zelk";

// Raises the error for a failed system call on path; error is the errno value.
[[noreturn]] void RaiseFileError(const std::string& action, const std::string& path, int error);

// Raises a folder that cannot be used as a path/file access error with its message.
[[noreturn]] void RaiseFolderError(const registry::FolderError& failure);

}  // namespace zelk
