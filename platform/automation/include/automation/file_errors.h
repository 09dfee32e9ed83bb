#pragma once
// File-system failures as VB's run-time file errors: the number for a failed system call's
// errno, and VB's description of it.

#include <cstdint>
#include <string>

namespace automation {

namespace vb_error {
inline constexpr std::int32_t kOutOfMemory = 7;
inline constexpr std::int32_t kBadFileNameOrNumber = 52;
inline constexpr std::int32_t kFileNotFound = 53;
inline constexpr std::int32_t kBadFileMode = 54;
inline constexpr std::int32_t kDiskFull = 61;
inline constexpr std::int32_t kPermissionDenied = 70;
inline constexpr std::int32_t kDiskNotReady = 71;
inline constexpr std::int32_t kPathFileAccessError = 75;
inline constexpr std::int32_t kPathNotFound = 76;
}  // namespace vb_error

// What the failed call did: a missing name means a missing file when an existing file was
// opened, and a missing folder when a new file was created.
enum class FileAccess { Existing, Creating };

std::int32_t fileErrorNumber(int errnoValue, FileAccess access = FileAccess::Existing);

// VB's description of a file error number ("File not found"); "" for another number.
std::string fileErrorDescription(std::int32_t number);

// Raises the run-time error of a failed system call (source kRuntimeSource) with VB's
// description.
[[noreturn]] void raiseFileError(int errnoValue, FileAccess access = FileAccess::Existing);

}  // namespace automation
