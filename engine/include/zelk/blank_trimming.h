#pragma once
// Trimming of the blank characters that texts from users and catalogues carry.

#include <string>
#include <string_view>

namespace zelk {

// The text without blanks, TABs, CRs and LFs at both ends. Statement texts span lines, so
// the SQL text toolkit trims the pieces it cuts out of them with it.
std::string TrimBlankChars(std::string_view text);
// The same, as a view into the text.
std::string_view TrimmedBlankChars(std::string_view text);

// The text without its trailing blanks (leading blanks stay).
std::string TrimRight(const std::string& text);

}  // namespace zelk
