/*
 * Fits texts into buffers of a given size and builds a short message text.
 */
#include "text_copy.h"

#include <algorithm>
#include <cstring>

namespace vumo {

char* copyBounded(char* destination, std::string_view source, int64_t size) {
    if (destination == nullptr || size < 1) return destination;
    const size_t room = static_cast<size_t>(size - 1);
    const size_t count = std::min(room, source.size());
    std::memcpy(destination, source.data(), count);
    // With size 8 and 3 characters, room is 7 and bytes 3 to 7 become NUL.
    std::memset(destination + count, 0, room - count + 1);
    return destination;
}

std::string errorPlaceText(int number, std::string_view place) {
    std::string text = std::to_string(number);
    text += " in ";
    text += place;
    return text;
}

}  // namespace vumo
