/*
 * Trims texts, the view form returning a part of the caller's buffer that must not outlive it.
 */
#include "zelk/blank_trimming.h"

#include "automation/vb_text.h"

namespace zelk {

std::string TrimBlankChars(std::string_view text) { return std::string(TrimmedBlankChars(text)); }

std::string_view TrimmedBlankChars(std::string_view text) {
    constexpr const char* blankChars = " \t\r\n";
    const auto first = text.find_first_not_of(blankChars);
    // Text of blanks alone stops here, since substr from npos throws.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blankChars) - first + 1);
}

std::string TrimRight(const std::string& text) { return automation::RTrim(text); }

}  // namespace zelk
