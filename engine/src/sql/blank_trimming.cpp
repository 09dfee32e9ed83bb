#include "zelk/blank_trimming.h"

#include "automation/vb_text.h"

namespace zelk {

std::string TrimBlankChars(std::string_view text) {
    constexpr const char* blankChars = " \t\r\n";
    auto first = text.find_first_not_of(blankChars);
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(blankChars) - first + 1));
}

std::string TrimRight(const std::string& text) { return automation::RTrim(text); }

}  // namespace zelk
