/*
 * Converts decimal numbers from and to integers, doubles and text, and compares them. A number is
 * a whole mantissa of at most 96 bits, a count of decimals (the scale) and a sign, so 1.50 is 150
 * with scale 2. The work is done in 128-bit integers, which leave room above the mantissa for one
 * more digit or a rounding step before the range is checked. Values beyond the range raise
 * Overflow, except in fromScaled, which returns none.
 */
#include "automation/decimal.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace automation {
namespace {

using uint128 = unsigned __int128;

[[noreturn]] void raiseOverflow() { raiseRuntimeError(vb_error::kOverflow); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string mantissaDigits(uint128 value) {
    if (value == 0) return "0";
    std::string digits;
    while (value != 0) {
        digits.insert(digits.begin(), char('0' + int(value % 10)));
        value /= 10;
    }
    return digits;
}

}  // namespace

// Checks nothing: the callers here make sure of the mantissa's and the scale's range first.
Decimal::Decimal(uint128 mantissa, int scale, bool negative)
    : low_(static_cast<std::uint64_t>(mantissa)),
      high_(static_cast<std::uint64_t>(mantissa >> 64)),
      scale_(scale),
      negative_(negative) {}

Decimal Decimal::fromInteger(std::int64_t value) {
    bool negative = value < 0;
    // Adding 1 before negating keeps the smallest 64-bit value from overflowing: -5 becomes 4,
    // then 5.
    uint128 magnitude = negative ? uint128(-(value + 1)) + 1 : uint128(value);
    return Decimal(magnitude, 0, negative);
}

Decimal Decimal::fromDouble(double value) {
    // Infinities and NaN raise Overflow as well. The limit, read as a double, is 2^96 itself, one
    // above the largest mantissa, so that value passes here and is caught by the check at the end.
    if (!std::isfinite(value) || std::fabs(value) > 7.9228162514264337593543950335e28) raiseOverflow();
    if (value == 0) return Decimal();
    // Rounded to 15 significant digits: the value times 10^decimals, rounded half to even from
    // the double's exact binary form, which are the digits of its text with that many decimals.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // 2.5 has exponent 0 and gets 14 decimals; from 1e14 upwards none are left and the value is
    // rounded to a whole number. Below 1e-14 the largest scale leaves fewer than 15 digits.
    const int decimals = std::clamp(14 - exponent, 0, kMaxScale);
    int binaryExponent = 0;
    const double fraction = std::frexp(std::fabs(value), &binaryExponent);
    // |value| = significand * 2^(binaryExponent - 53), the significand below 2^53, times 5^28
    // below 2^119.
    uint128 scaled = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    for (int i = 0; i < decimals; ++i) scaled *= 5;
    // Ten is 5 * 2, so the loop multiplies by the fives and the twos join the shift. For 2.5 the
    // significand is 5 * 2^50 and the shift 2 - 53 + 14 = -37, which gives 250000000000000 with
    // scale 14.
    const int shift = binaryExponent - 53 + decimals;
    if (shift >= 0) {
        scaled <<= shift;  // below 2^97: the value is at most 2^96
    } else if (-shift >= 127) {
        scaled = 0;  // below half a unit
    } else {
        const uint128 kept = scaled >> -shift;
        const uint128 rest = scaled - (kept << -shift);
        const uint128 half = uint128(1) << (-shift - 1);
        // A tie goes to the even neighbour: 2.5 units become 2, and 3.5 units become 4.
        scaled = kept + ((rest > half || (rest == half && (kept & 1) != 0)) ? 1 : 0);
    }
    if (scaled > kMaxMantissa) raiseOverflow();
    return Decimal(scaled, decimals, value < 0);
}

// Returns none for a text without digits or with anything but blanks after the number, an exponent
// included. A number too large raises Overflow instead.
std::optional<Decimal> Decimal::parse(std::string_view text) {
    std::size_t i = 0, n = text.size();
    while (i < n && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint128 mantissa = 0;
    int scale = 0;
    bool anyDigit = false, inFraction = false, roundUp = false, cut = false;
    for (; i < n; ++i) {
        char c = text[i];
        if (c == '.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        anyDigit = true;
        if (cut) continue;
        // The 29th decimal alone decides the rounding, with 5 and above going away from zero.
        // Later digits are still read, so that a stray character after them is noticed.
        if (inFraction && scale == kMaxScale) {
            roundUp = c >= '5';
            cut = true;
            continue;
        }
        mantissa = mantissa * 10 + uint128(c - '0');
        if (mantissa > kMaxMantissa) raiseOverflow();
        if (inFraction) ++scale;
    }
    while (i < n && isBlank(text[i])) ++i;
    if (!anyDigit || i != n) return std::nullopt;
    if (roundUp && ++mantissa > kMaxMantissa) raiseOverflow();
    return Decimal(mantissa, scale, negative);
}

std::optional<Decimal> Decimal::fromScaled(uint128 mantissa, int scale, bool negative) {
    if (mantissa > kMaxMantissa || scale < 0 || scale > kMaxScale) return std::nullopt;
    return Decimal(mantissa, scale, negative);
}

double Decimal::toDouble() const {
    // A mantissa that a double holds exactly, over a power of ten that a double holds exactly:
    // the one correctly rounded division gives the double nearest the number, as reading its
    // text does.
    static constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr uint128 kExactMantissa = uint128(1) << 53;
    // 12345 with scale 2 takes this path as 12345 / 100. Larger mantissas or scales go through the
    // text, since dividing them would round more than once.
    if (mantissa() <= kExactMantissa && scale_ < static_cast<int>(std::size(kExactPowers))) {
        const double magnitude = static_cast<double>(static_cast<std::uint64_t>(mantissa())) / kExactPowers[scale_];
        return isNegative() ? -magnitude : magnitude;
    }
    std::string text = toString();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string Decimal::toString() const {
    std::string digits = mantissaDigits(mantissa());
    int scale = scale_;
    while (scale > 0 && digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        --scale;
    }
    if (scale > 0 && digits == "0") scale = 0;
    if (scale > 0) {
        // Pads so that a digit stands before the point: 5 with scale 2 becomes "005", then "0.05".
        if (static_cast<int>(digits.size()) <= scale) digits.insert(0, std::size_t(scale - digits.size() + 1), '0');
        digits.insert(digits.end() - scale, '.');
    }
    if (isNegative()) digits.insert(digits.begin(), '-');
    return digits;
}

int compare(const Decimal& a, const Decimal& b) {
    // Zero has no sign here, so a zero marked negative equals a plain one.
    int signA = a.isZero() ? 0 : (a.isNegative() ? -1 : 1);
    int signB = b.isZero() ? 0 : (b.isNegative() ? -1 : 1);
    if (signA != signB) return signA < signB ? -1 : 1;
    if (signA == 0) return 0;
    // Bring both mantissas to the larger scale; 96 bits times 10^28 can exceed 128 bits, so
    // compare the whole parts first and only then the aligned fractions.
    auto pow10 = [](int e) {
        uint128 p = 1;
        while (e-- > 0) p *= 10;
        return p;
    };
    uint128 wholeA = a.mantissa() / pow10(a.scale_), wholeB = b.mantissa() / pow10(b.scale_);
    int magnitude = 0;
    if (wholeA != wholeB) {
        magnitude = wholeA < wholeB ? -1 : 1;
    } else {
        // For 1.5 and 1.25 the wholes are equal, and at scale 2 the fractions are 50 and 25. Each
        // aligned fraction stays below 10^28, well inside 128 bits.
        int scale = std::max(a.scale_, b.scale_);
        uint128 fracA = (a.mantissa() % pow10(a.scale_)) * pow10(scale - a.scale_);
        uint128 fracB = (b.mantissa() % pow10(b.scale_)) * pow10(scale - b.scale_);
        magnitude = fracA == fracB ? 0 : (fracA < fracB ? -1 : 1);
    }
    return signA < 0 ? -magnitude : magnitude;
}

}  // namespace automation
