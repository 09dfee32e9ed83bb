#pragma once
// The number of the EngineError an action raises, 0 when it raises none.

#include "automation/engine_error.h"

#include <functional>

inline std::int32_t raisedErrorNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const automation::EngineError& error) {
        return error.number();
    }
    return 0;
}
