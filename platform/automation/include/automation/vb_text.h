#pragma once
// VB's text functions with VB's 1-based positions (0 means "not found"). Texts are UTF-8:
// InStr, InStrRev, Mid, Left, Right and Len count characters, as VB does; their byte forms
// (InStrB, MidB, LeftB, RightB, LenB) count bytes, for code that indexes the std::string
// itself. "Without regard to case" folds ASCII letters only.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

enum class CompareMethod { Binary, Text };

// VB's vbCrLf: the line break of the texts and files that the program writes.
inline constexpr const char* vbCrLf = "\r\n";

// InStr([start,] text, find): the position of the first find at or after start; start beyond
// the text gives 0; an empty find gives start (when start is within the text plus one).
std::size_t InStr(std::string_view text, std::string_view find, CompareMethod compare = CompareMethod::Binary);
std::size_t InStr(std::size_t start, std::string_view text, std::string_view find,
                  CompareMethod compare = CompareMethod::Binary);
// InStrRev(text, find[, start]): the last find that ends at or before start (0: the end).
std::size_t InStrRev(std::string_view text, std::string_view find, std::size_t start = 0,
                     CompareMethod compare = CompareMethod::Binary);

// Mid(text, start[, length]): start is 1-based; start beyond the end gives "".
std::string Mid(std::string_view text, std::size_t start, std::size_t length = std::string_view::npos);
std::string Left(std::string_view text, std::size_t length);
std::string Right(std::string_view text, std::size_t length);
std::size_t Len(std::string_view text);

// Views into text for readers that keep no copies: Mid's characters, and the text without
// its blanks (spaces) at either end, or at its end only.
std::string_view midView(std::string_view text, std::size_t start, std::size_t length = std::string_view::npos);
std::string_view trimView(std::string_view text);
std::string_view rtrimView(std::string_view text);

std::size_t InStrB(std::string_view text, std::string_view find, CompareMethod compare = CompareMethod::Binary);
std::size_t InStrB(std::size_t start, std::string_view text, std::string_view find,
                   CompareMethod compare = CompareMethod::Binary);
std::string MidB(std::string_view text, std::size_t start, std::size_t length = std::string_view::npos);
std::string LeftB(std::string_view text, std::size_t length);
std::string RightB(std::string_view text, std::size_t length);
std::size_t LenB(std::string_view text);

// Trim, LTrim and RTrim remove blanks (spaces) only, as VB does.
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);

std::string UCase(std::string_view text);
std::string LCase(std::string_view text);
// One byte as UCase and the Text comparisons fold it: an ASCII letter in upper case, every
// other byte as it is.
inline char foldCase(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Replace(text, find, replacement): every occurrence from left to right, the search going on
// after each inserted replacement.
std::string Replace(std::string_view text, std::string_view find, std::string_view replacement,
                    CompareMethod compare = CompareMethod::Binary);
std::string Space(std::size_t count);
std::string StringOf(std::size_t count, char character);  // VB's String(count, character)

// StrComp: -1, 0 or 1.
int StrComp(std::string_view a, std::string_view b, CompareMethod compare = CompareMethod::Binary);
// StrComp of Text equal to 0: ASCII letter case ignored.
bool equalsNoCase(std::string_view a, std::string_view b);
// The text is exactly one of the words (case counts).
bool isOneOf(std::string_view text, std::initializer_list<std::string_view> words);

// Split(text, delimiter): an empty text gives no items; an empty delimiter gives the text.
std::vector<std::string> Split(std::string_view text, std::string_view delimiter);
std::string Join(const std::vector<std::string>& items, std::string_view delimiter);

}  // namespace automation
