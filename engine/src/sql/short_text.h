#pragma once
// The toolkit's operations that keep positions in 16-bit integers accept texts of at most
// 32,767 characters; a longer one fails with the run-time error "Overflow".

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"

#include <cstddef>
#include <string_view>

namespace zelk {

inline constexpr std::size_t kShortTextLimit = 32767;

inline void requireShortText(std::string_view text) {
    if (text.size() > kShortTextLimit) automation::raiseRuntimeError(automation::vb_error::kOverflow);
}

}  // namespace zelk
