#pragma once
// The number or the description of the EngineError an action raises, 0 or "" when it raises
// none.

#include "automation/engine_error.h"

#include <functional>
#include <string>

inline std::int32_t raisedErrorNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const automation::EngineError& error) {
        return error.number();
    }
    return 0;
}

inline std::string raisedErrorDescription(const std::function<void()>& action) {
    try {
        action();
    } catch (const automation::EngineError& error) {
        return error.description();
    }
    return {};
}
