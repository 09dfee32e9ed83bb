#pragma once
// VB's run-time errors raised by number, their texts kept in one table.

#include "automation/engine_error.h"

#include <cstdint>
#include <string>

namespace automation {

// VB's own text of a run-time error number of vb_error; "" for any other number.
std::string runtimeErrorText(std::int32_t number);

// Raises the run-time error of that number with VB's own text (source kRuntimeSource).
[[noreturn]] void raiseRuntimeError(std::int32_t number);

}  // namespace automation
