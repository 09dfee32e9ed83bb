#pragma once
// The engine error of a method whose implementation this build does not have yet.

#include "zelk/engine_errors.h"

#include <string>
#include <string_view>

namespace zelk {

[[noreturn]] inline void RaiseNotBuiltYet(std::string_view method) {
    RaiseTextError("The engine method " + std::string(method) + " is not built yet.");
}

}  // namespace zelk
