#pragma once
// The Automation Decimal: a 96-bit whole number with a sign and a power-of-ten scale from 0
// to 28, exact for the numeric and decimal columns of databases.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace automation {

class Decimal {
public:
    static constexpr int kMaxScale = 28;
    static constexpr unsigned __int128 kMaxMantissa = (static_cast<unsigned __int128>(1) << 96) - 1;

    Decimal() = default;
    static Decimal fromInteger(std::int64_t value);
    // Nearest Decimal to the value at 15 significant digits; raises Overflow beyond the range.
    static Decimal fromDouble(double value);
    // Reads "[blanks][sign]digits[.digits][blanks]"; nullopt when the text is no such number.
    // Digits beyond the 28th decimal are rounded; a value beyond the range raises Overflow.
    static std::optional<Decimal> parse(std::string_view text);
    // The whole number of units of the scale, as a number read from its digits is held ("-12.50":
    // 1250, scale 2, negative); nullopt beyond kMaxMantissa or a scale outside 0 to kMaxScale.
    static std::optional<Decimal> fromScaled(unsigned __int128 mantissa, int scale, bool negative);

    bool isNegative() const noexcept { return negative_ && !isZero(); }
    bool isZero() const noexcept { return low_ == 0 && high_ == 0; }
    int scale() const noexcept { return scale_; }

    double toDouble() const;
    // Plain decimal text without trailing fractional zeros ("12.5", "-0.0012", "7").
    std::string toString() const;

    friend int compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }

private:
    Decimal(unsigned __int128 mantissa, int scale, bool negative);
    unsigned __int128 mantissa() const noexcept { return (static_cast<unsigned __int128>(high_) << 64) | low_; }

    // The 96-bit mantissa in two words (not one 128-bit word: that would double a Variant's
    // alignment and so its size).
    std::uint64_t low_ = 0;
    std::uint64_t high_ = 0;
    int scale_ = 0;
    bool negative_ = false;
};

}  // namespace automation
