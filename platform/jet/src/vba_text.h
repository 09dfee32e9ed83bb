#pragma once
// VBA's text rules on UTF-8 texts: lengths and positions count characters, not bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace jet::vba {

std::size_t charCount(std::string_view text);
// Byte offset of the character with the 0-based index `chars`; text.size() past the end.
std::size_t byteOffset(std::string_view text, std::size_t chars);
// Characters from the 0-based character `start`, at most `count` of them.
std::string_view charSlice(std::string_view text, std::size_t start, std::size_t count);
// Blanks (spaces only, as VBA's Trim) removed from the chosen ends.
std::string_view trimSpaces(std::string_view text, bool left = true, bool right = true);
// 0-based character position of needle in haystack from character `start`, or npos;
// ignoreCase folds ASCII letters.
std::size_t findChars(std::string_view haystack, std::string_view needle, std::size_t start, bool ignoreCase);

}  // namespace jet::vba
