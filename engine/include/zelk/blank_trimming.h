#pragma once
// Trimming of the blank characters that texts from users and catalogues carry.

#include <string>

namespace zelk {

// The text without blanks, TABs, CRs and LFs at both ends.
std::string TrimBlankChars(const std::string& text);

// The text without its trailing blanks (leading blanks stay).
std::string TrimRight(const std::string& text);

}  // namespace zelk
