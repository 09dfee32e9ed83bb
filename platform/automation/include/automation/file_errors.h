#pragma once
// File-system failures as VB's run-time file errors (numbers in vb_error): the number for a
// failed system call's errno, and VB's description of it.

#include "automation/engine_error.h"

#include <cstdint>
#include <string>

namespace automation {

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
