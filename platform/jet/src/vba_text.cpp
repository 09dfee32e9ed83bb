/*
 * Counts, slices and searches UTF-8 text by character while the strings are stored as bytes.
 * byteOffset turns a character position into a byte position and charCount turns it back; the
 * slices are views into the caller's text, which must outlive them.
 */
#include "vba_text.h"

#include <algorithm>

namespace jet::vba {
namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Only A to Z fold, so bytes of multi-byte characters stay untouched.
char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

std::size_t charCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !isContinuation(c); }));
}

// In "né!" two characters end at byte 3. A count past the end gives the size, so substr never
// throws.
std::size_t byteOffset(std::string_view text, std::size_t chars) {
    std::size_t i = 0;
    while (i < text.size() && chars > 0) {
        ++i;
        while (i < text.size() && isContinuation(text[i])) ++i;
        --chars;
    }
    return i;
}

std::string_view charSlice(std::string_view text, std::size_t start, std::size_t count) {
    const std::size_t begin = byteOffset(text, start);
    const std::string_view rest = text.substr(begin);
    return rest.substr(0, byteOffset(rest, count));
}

std::string_view trimSpaces(std::string_view text, bool left, bool right) {
    if (left)
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (right)
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::size_t findChars(std::string_view haystack, std::string_view needle, std::size_t start, bool ignoreCase) {
    const std::size_t from = byteOffset(haystack, start);
    const auto equal = [ignoreCase](char a, char b) { return ignoreCase ? foldAscii(a) == foldAscii(b) : a == b; };
    const auto it = std::search(haystack.begin() + static_cast<std::ptrdiff_t>(from), haystack.end(), needle.begin(),
                                needle.end(), equal);
    // An empty needle matches at the start position, even at the very end.
    if (it == haystack.end() && !needle.empty()) return std::string_view::npos;
    return charCount(haystack.substr(0, static_cast<std::size_t>(it - haystack.begin())));
}

}  // namespace jet::vba
