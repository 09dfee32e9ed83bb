#pragma once
// VBA's conversions between texts and numbers ("." is the decimal point, no grouping).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace jet::vba {

// A number as CDbl reads a text: blanks around it, sign, digits, decimal point, exponent,
// or &H / &O literals. Nothing else.
std::optional<double> parseNumber(std::string_view text);
// A Double as CStr writes it: up to 15 significant digits, exponent form for large and
// tiny values.
std::string formatNumber(double value);
// CLng's rounding (halves to the even neighbour); nullopt when out of Long's range.
std::optional<std::int32_t> roundToLong(double value);

}  // namespace jet::vba
