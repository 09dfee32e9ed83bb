/*
 * Fetches a native error message through a fixed buffer of 256 characters.
 */
#include "base/native_error_text.h"

#include "vumo/vumo.h"

#include <array>

namespace zelk {

std::string NativeErrorText(std::int32_t code) {
    std::array<char, 256> buffer{};
    char* text = buffer.data();
    if (GetLastErrorMsg(0, 0, code, &text, static_cast<std::int16_t>(buffer.size())) != 0) return "";
    // Ends the text inside the buffer even when the message fills it.
    buffer.back() = '\0';
    return buffer.data();
}

}  // namespace zelk
