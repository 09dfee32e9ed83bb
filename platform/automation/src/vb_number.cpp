/*
 * Converts between text and numbers in VB's notation. parseNumber accepts a text only if all of it
 * is a number, while Val takes the longest number at the start and falls back to 0. Both measure
 * decimal text with numberLength and then convert it with readDecimal; the &H and &O forms are
 * known to parseNumber alone. The conversions rest on from_chars and to_chars, so the decimal
 * separator is a point whatever the locale.
 */
#include "automation/vb_number.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace automation {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Gives nothing for an empty text, a sign, a foreign character or a value above 32 bits.
std::optional<std::uint32_t> readRadixDigits(std::string_view digits, int radix) {
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, radix);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// VB reads up to four hex digits as an Integer and up to eight as a Long, both signed.
std::optional<double> parseHex(std::string_view digits) {
    if (digits.size() > 8) return std::nullopt;
    const auto value = readRadixDigits(digits, 16);
    if (!value) return std::nullopt;
    // The number of digits decides, not the value: "FFFF" is -1, but "0FFFF" has five digits and
    // is 65535.
    if (digits.size() <= 4) return static_cast<double>(static_cast<std::int16_t>(*value));
    return static_cast<double>(static_cast<std::int32_t>(*value));
}

// An octal literal is an Integer up to &O177777 and a Long beyond, both signed.
std::optional<double> parseOctal(std::string_view digits) {
    const auto value = readRadixDigits(digits, 8);
    if (!value) return std::nullopt;
    // Here the value decides, so leading zeros change nothing: 177777 is 65535 and reads as -1,
    // while 200000 is 65536.
    if (*value <= 0xFFFF) return static_cast<double>(static_cast<std::int16_t>(*value));
    return static_cast<double>(static_cast<std::int32_t>(*value));
}

// Length of the decimal number at the start of text (sign, digits, point, exponent); 0 if none.
std::size_t numberLength(std::string_view text) {
    std::size_t i = 0, n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && isDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    // The exponent counts only if a digit follows it. Of "2e" just the "2" is taken, so Val gives
    // 2 and parseNumber refuses the text.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

std::optional<double> readDecimal(std::string_view text) {
    // from_chars does not take a leading plus. The text must not be empty, which both callers make
    // sure of.
    std::string plain(text[0] == '+' ? text.substr(1) : text);
    if (!plain.empty() && plain[0] == '.') plain.insert(plain.begin(), '0');
    if (plain.size() > 1 && plain[0] == '-' && plain[1] == '.') plain.insert(plain.begin() + 1, '0');
    double value = 0;
    auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A number too large for a double, such as 1e999, gives nothing here, which Val turns into 0.
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string significantText(double value, int digits) {
    // Caught first so that negative zero is written without its sign.
    if (value == 0) return "0";
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "1.#INF" : "-1.#INF";
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
    std::string result(text, std::size_t(end - text));
    // to_chars writes "1e+15" and "1e-05"; VB writes "1E+15" and "1E-05".
    std::size_t e = result.find('e');
    if (e != std::string::npos) result[e] = 'E';
    return result;
}

}  // namespace

std::optional<double> parseNumber(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    // A bare "&H" is too short for this branch and is refused below as a text without digits.
    if (text.size() > 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) return parseHex(text.substr(2));
    if (text.size() > 2 && text[0] == '&' && (text[1] == 'O' || text[1] == 'o')) return parseOctal(text.substr(2));
    if (numberLength(text) != text.size()) return std::nullopt;
    return readDecimal(text);
}

bool IsNumeric(std::string_view text) { return parseNumber(text).has_value(); }

double Val(std::string_view text) {
    // Blanks and line breaks are dropped everywhere, not just at the ends, so "1 2 3 abc" reads as
    // 123.
    std::string packed;
    for (char c : text)
        if (!isBlank(c) && c != '\r' && c != '\n') packed += c;
    std::size_t length = numberLength(packed);
    if (length == 0) return 0;
    return readDecimal(std::string_view(packed).substr(0, length)).value_or(0);
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written "0.3".
std::string doubleText(double value) { return significantText(value, 15); }

// Seven digits suit a float; widened to double, 0.1f would show its error in later digits.
std::string singleText(float value) { return significantText(static_cast<double>(value), 7); }

}  // namespace automation
