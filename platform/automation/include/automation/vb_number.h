#pragma once
// Number texts as the VB run-time reads and writes them, with "." as the decimal point and no
// digit grouping, whatever the user's locale.

#include <optional>
#include <string>
#include <string_view>

namespace automation {

class Variant;

// Reads a whole text as a number, as CDbl does: blanks around it, a sign, digits with an
// optional "." and an exponent ("1.5E3"), or "&H" hexadecimal and "&O" octal literals. nullopt otherwise.
std::optional<double> parseNumber(std::string_view text);
bool IsNumeric(std::string_view text);
inline bool IsNumeric(const std::string& text) { return IsNumeric(std::string_view(text)); }
inline bool IsNumeric(const char* text) { return IsNumeric(std::string_view(text)); }

// Val: the number at the start of the text; blanks are skipped, reading stops at the first
// character that cannot continue the number; 0 when there is none.
double Val(std::string_view text);

// CStr of a Double: at most 15 significant digits, an exponent ("1E+15", "1E-05") only when
// the plain form would need one.
std::string doubleText(double value);
// CStr of a Single: at most 7 significant digits.
std::string singleText(float value);

// VB's Str: the number's text with a leading blank when it is not negative (5 gives " 5",
// -2.5 gives "-2.5"); a text is read as a number first, a Boolean gives its word; Null raises.
std::string Str(const Variant& value);

}  // namespace automation
