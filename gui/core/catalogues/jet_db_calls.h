#pragma once
// The calling convention of JetDB's members: msg is emptied, the read runs, and any error it
// raises becomes msg (its description) with the member's failure value.

#include "zelk/engine_errors.h"

#include <string>

namespace tarnwick {

template <typename Read>
auto guarded(std::string& msg, Read&& read) -> decltype(read()) {
    msg.clear();
    try {
        return read();
    } catch (const std::exception&) {
        msg = zelk::CurrentErrorDescription();
        return {};
    }
}

}  // namespace tarnwick
