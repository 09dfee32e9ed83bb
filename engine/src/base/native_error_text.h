#pragma once
// The native library's message text for one of its error codes.

#include <cstdint>
#include <string>

namespace zelk {

// GetLastErrorMsg for connection 0 and statement 0; "" when the library cannot render it.
std::string NativeErrorText(std::int32_t code);

}  // namespace zelk
