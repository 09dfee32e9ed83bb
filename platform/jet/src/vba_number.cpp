/*
 * Reads numbers from text, writes them back and rounds them to 32-bit integers. parseNumber checks
 * the whole text against its own grammar before the C library converts it, and passes texts
 * starting with & to parseRadixLiteral. Input that does not fit gives nullopt, while formatNumber
 * has a text for every double.
 */
#include "vba_number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "vba_text.h"

namespace jet::vba {
namespace {

std::optional<double> parseRadixLiteral(std::string_view text) {
    if (text.size() < 3 || text[0] != '&') return std::nullopt;
    // Setting bit 0x20 folds ASCII capitals, so &HFF and &hff both give 255, and &O17 gives 15.
    const char kind = static_cast<char>(text[1] | 0x20);
    const int radix = kind == 'h' ? 16 : kind == 'o' ? 8 : 0;
    if (radix == 0) return std::nullopt;
    const std::string digits(text.substr(2));
    char* end = nullptr;
    const unsigned long long value = std::strtoull(digits.c_str(), &end, radix);
    // strtoull stops quietly at a character it cannot use and accepts a sign, so both "&H1G" and
    // "&H-1" have to be refused here.
    if (end == digits.c_str() || *end != '\0' || digits[0] == '-' || digits[0] == '+') return std::nullopt;
    return static_cast<double>(value);
}

}  // namespace

std::optional<double> parseNumber(std::string_view text) {
    text = trimSpaces(text);
    if (text.empty()) return std::nullopt;
    if (text[0] == '&') return parseRadixLiteral(text);
    std::size_t i = 0;
    if (text[i] == '+' || text[i] == '-') ++i;
    // Counts the digits on both sides of the point, so "5." and ".5" pass but "." does not.
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t expStart = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        if (j == expStart) return std::nullopt;
        i = j;
    }
    if (i != text.size()) return std::nullopt;
    // strtod needs a terminated string, which a view does not promise. By itself it would also
    // take "inf" or "0x10"; the checks above keep those out.
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

std::string formatNumber(double value) {
    // Catches negative zero too, which would otherwise print as "-0".
    if (value == 0) return "0";
    if (std::isnan(value) || std::isinf(value)) return value > 0 ? "1.#INF" : value < 0 ? "-1.#INF" : "NaN";
    char buffer[40];
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e15 || magnitude < 1e-4) {
        // One digit before the point and 14 after it make 15 significant digits.
        std::snprintf(buffer, sizeof buffer, "%.14E", value);
        // "1.23450000000000E+020" -> "1.2345E+20"
        std::string text(buffer);
        const std::size_t e = text.find('E');
        std::string mantissa = text.substr(0, e);
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
        const int exponent = std::atoi(text.c_str() + e + 1);
        // The exponent gets at least two digits: 0.00001234 becomes "1.234E-05".
        return mantissa + "E" + (exponent < 0 ? "-" : "+") + (std::abs(exponent) < 10 ? "0" : "") +
               std::to_string(std::abs(exponent));
    }
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text(buffer);
    if (text.find('.') != std::string::npos && text.find('E') == std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

std::optional<std::int32_t> roundToLong(double value) {
    // NaN would pass both range comparisons below and reach a cast that is undefined for it.
    if (std::isnan(value)) return std::nullopt;
    const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
    // The range is tested after rounding: 2147483647.4 fits, 2147483647.5 does not.
    if (rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

}  // namespace jet::vba
