#pragma once
// Copies of library texts into callers' buffers, and small text helpers. (Comparisons without
// regard to case are the VB text functions of platform/automation.)

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

// Copies at most size - 1 characters of source into destination, fills the rest of those
// size - 1 bytes with NUL and terminates at size - 1. A null destination or a size below 1
// writes nothing. Returns destination.
char* copyBounded(char* destination, std::string_view source, int64_t size);

// "%d in %s" with the number and the place name: the argument of "Unknown data type $.".
std::string errorPlaceText(int number, std::string_view place);

// The text of a possibly null C string.
inline std::string_view textOrEmpty(const char* text) { return text ? std::string_view(text) : std::string_view{}; }

}  // namespace vumo
