// The Automation conversions of a Variant to each kind.
#include "automation/engine_error.h"
#include "automation/runtime_errors.h"
#include "automation/variant.h"
#include "automation/vb_date.h"
#include "automation/vb_number.h"
#include "automation/vb_text.h"

#include <cmath>
#include <limits>

namespace automation {
namespace {

[[noreturn]] void raiseOverflow() { raiseRuntimeError(vb_error::kOverflow); }

// Works on the scaled integer alone, so no digit is lost to a double. With a kScale of 10000,
// scaled 12500 gives whole 1 and fraction 2500, hence "1.25".
std::string currencyText(Currency value) {
    std::int64_t whole = value.scaled / Currency::kScale;
    std::int64_t fraction = value.scaled % Currency::kScale;
    std::string text = std::to_string(whole);
    // Division truncates toward zero, so -0.5 has whole 0 and its sign would be lost.
    if (value.scaled < 0 && whole == 0) text.insert(text.begin(), '-');
    if (fraction != 0) {
        std::string digits = std::to_string(fraction < 0 ? -fraction : fraction);
        // The remainder loses its leading zeros as a number: 25 must become "0025", or 0.0025
        // would read as 0.25. Dropping trailing zeros ends in time because the fraction is not 0.
        digits.insert(0, 4 - digits.size(), '0');
        while (digits.back() == '0') digits.pop_back();
        text += "." + digits;
    }
    return text;
}

}  // namespace

Currency Currency::fromDouble(double value) {
    double scaled = std::nearbyint(value * kScale);
    // The bound is 2^63 as a double. It is excluded above, since int64 ends one below it, and
    // allowed below, where -2^63 fits. NaN fails isfinite.
    if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18 || scaled < -9.2233720368547758e18) raiseOverflow();
    return Currency{static_cast<std::int64_t>(scaled)};
}

// The value as a double for the number conversions; dates count as their serial number.
double Variant::numberOrDate() const {
    switch (type_) {
    case VarType::Empty: return 0;
    // Null raises its own error here instead of the type mismatch at the end.
    case VarType::Null: requireNotNull(); break;
    // True counts as -1, so a Boolean converts to -1 or 0, and toByte overflows on True.
    case VarType::Boolean: return std::get<bool>(storage_) ? -1 : 0;
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong:
    case VarType::Byte: return static_cast<double>(std::get<std::int64_t>(storage_));
    case VarType::Single:
    case VarType::Double:
    case VarType::Date: return std::get<double>(storage_);
    case VarType::Currency: return std::get<Currency>(storage_).toDouble();
    case VarType::Decimal: return std::get<Decimal>(storage_).toDouble();
    case VarType::String:
        if (auto number = parseNumber(std::get<std::string>(storage_))) return *number;
        break;
    default: break;
    }
    raiseTypeMismatch();
}

// Whole kinds are only compared with the limits. Other kinds are rounded first and checked
// afterwards: for toInt16, 32767.4 becomes 32767 and passes, while 32767.5 becomes 32768 and
// overflows. Both limits are inclusive.
std::int64_t Variant::roundedWhole(double low, double high) const {
    if (type_ == VarType::LongLong || type_ == VarType::Long || type_ == VarType::Integer || type_ == VarType::Byte) {
        std::int64_t whole = std::get<std::int64_t>(storage_);
        if (static_cast<double>(whole) < low || static_cast<double>(whole) > high) raiseOverflow();
        return whole;
    }
    double rounded = std::nearbyint(numberOrDate());  // the default rounding: half to even
    // Written as a negated range so that NaN, for which both comparisons are false, overflows too.
    if (!(rounded >= low && rounded <= high)) raiseOverflow();
    return static_cast<std::int64_t>(rounded);
}

bool Variant::toBool() const {
    if (type_ == VarType::Boolean) return std::get<bool>(storage_);
    if (type_ == VarType::String) {
        const std::string& text = std::get<std::string>(storage_);
        std::string word = UCase(Trim(text));
        if (word == "TRUE") return true;
        if (word == "FALSE") return false;
    }
    // Tested without rounding, so 0.1 is true although toInt16 makes it 0. Text other than the two
    // words must be a number or it raises a type mismatch.
    return numberOrDate() != 0;
}

std::int16_t Variant::toInt16() const { return static_cast<std::int16_t>(roundedWhole(-32768, 32767)); }
std::int32_t Variant::toInt32() const { return static_cast<std::int32_t>(roundedWhole(-2147483648.0, 2147483647.0)); }
std::uint8_t Variant::toByte() const { return static_cast<std::uint8_t>(roundedWhole(0, 255)); }

std::int64_t Variant::toInt64() const {
    if (type_ == VarType::LongLong || type_ == VarType::Long || type_ == VarType::Integer || type_ == VarType::Byte)
        return std::get<std::int64_t>(storage_);
    if (type_ == VarType::Decimal || type_ == VarType::String) {
        // Exact for large whole numbers that a double cannot hold.
        Decimal exact = toDecimal();
        // Only a scale of 0 takes the exact path: 9007199254740993 survives here, while a double
        // would make it 9007199254740992. Values with decimals go on to the rounding below.
        if (exact.scale() == 0) {
            std::string text = exact.toString();
            std::size_t used = 0;
            try {
                long long whole = std::stoll(text, &used);
                if (used == text.size()) return whole;
            } catch (const std::out_of_range&) {
                raiseOverflow();
            }
        }
    }
    // The upper limit is the largest double below 2^63. roundedWhole includes its limits, so 2^63
    // itself would pass the check and then not fit the cast.
    return roundedWhole(-9.2233720368547758e18, 9.2233720368547748e18);
}

float Variant::toSingle() const {
    double value = numberOrDate();
    // Checked before the cast, because converting a double outside the range of float is
    // undefined.
    if (std::fabs(value) > std::numeric_limits<float>::max()) raiseOverflow();
    return static_cast<float>(value);
}

double Variant::toDouble() const { return numberOrDate(); }

Currency Variant::toCurrency() const {
    // Returned as stored; a trip through double could change large amounts.
    if (type_ == VarType::Currency) return std::get<Currency>(storage_);
    return Currency::fromDouble(numberOrDate());
}

Decimal Variant::toDecimal() const {
    switch (type_) {
    case VarType::Decimal: return std::get<Decimal>(storage_);
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong:
    case VarType::Byte: return Decimal::fromInteger(std::get<std::int64_t>(storage_));
    // Goes through the text to stay exact. The result is dereferenced unchecked, so currencyText
    // must keep to a form that Decimal::parse accepts.
    case VarType::Currency: return *Decimal::parse(currencyText(std::get<Currency>(storage_)));
    case VarType::String:
        if (auto exact = Decimal::parse(std::get<std::string>(storage_))) return *exact;
        break;
    default: break;
    }
    // Takes the remaining kinds, and text that Decimal::parse refuses but parseNumber may still
    // read; Null and kinds without a number raise in numberOrDate.
    return Decimal::fromDouble(numberOrDate());
}

double Variant::toDate() const {
    if (type_ == VarType::Date) return std::get<double>(storage_);
    if (type_ == VarType::String) {
        if (auto date = parseDate(std::get<std::string>(storage_))) return *date;
        // Text gets no second try as a serial number, unlike the numeric kinds below.
        raiseTypeMismatch();
    }
    double serial = numberOrDate();
    if (serial < kMinDate || serial > kMaxDate) raiseOverflow();
    return serial;
}

std::string Variant::toString() const {
    switch (type_) {
    case VarType::Empty: return "";
    case VarType::Null: requireNotNull(); break;
    case VarType::Boolean: return std::get<bool>(storage_) ? "True" : "False";
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong:
    case VarType::Byte: return std::to_string(std::get<std::int64_t>(storage_));
    // Narrowed back to float, so that the text is made from the Single's own value; 0.1 held as a
    // double would show digits beyond its precision.
    case VarType::Single: return singleText(static_cast<float>(std::get<double>(storage_)));
    case VarType::Double: return doubleText(std::get<double>(storage_));
    case VarType::Currency: return currencyText(std::get<Currency>(storage_));
    case VarType::Decimal: return std::get<Decimal>(storage_).toString();
    case VarType::Date: return dateText(std::get<double>(storage_));
    case VarType::String: return std::get<std::string>(storage_);
    case VarType::ByteArray: {
        const ByteArray& bytes = std::get<ByteArray>(storage_);
        // The bytes are copied unchanged, with no change of encoding; toBytes does the same the
        // other way.
        return std::string(bytes.begin(), bytes.end());
    }
    case VarType::Error: return "Error " + std::to_string(std::get<std::int64_t>(storage_));
    case VarType::Object: break;
    }
    raiseTypeMismatch();
}

// Only Null is softened to an empty text; an Object still raises a type mismatch.
std::string Variant::textOrEmpty() const { return isNull() ? std::string() : toString(); }

ByteArray Variant::toBytes() const {
    // Comes first so that Null raises its own error rather than the type mismatch that numbers and
    // dates get below.
    requireNotNull();
    if (type_ == VarType::ByteArray) return std::get<ByteArray>(storage_);
    if (type_ == VarType::String) {
        const std::string& text = std::get<std::string>(storage_);
        return ByteArray(text.begin(), text.end());
    }
    if (type_ == VarType::Empty) return {};
    raiseTypeMismatch();
}

ObjectPtr Variant::toObject() const {
    if (type_ != VarType::Object) raiseTypeMismatch();
    return std::get<ObjectPtr>(storage_);
}

std::int32_t Variant::errorCode() const {
    if (type_ != VarType::Error) raiseTypeMismatch();
    // The narrowing loses nothing, since errorValue takes a 32-bit code.
    return static_cast<std::int32_t>(std::get<std::int64_t>(storage_));
}

Variant Variant::convertTo(VarType type) const {
    // Null stays Null whatever type is asked for, except Empty, so the result need not have the
    // requested type. Without this line most targets would raise on Null.
    if (type_ == VarType::Null && type != VarType::Empty) return *this;
    switch (type) {
    case VarType::Empty: return Variant();
    case VarType::Null: return null();
    case VarType::Integer: return Variant(toInt16());
    case VarType::Long: return Variant(toInt32());
    case VarType::LongLong: return Variant(toInt64());
    case VarType::Byte: return Variant(toByte());
    case VarType::Single: return Variant(toSingle());
    case VarType::Double: return Variant(toDouble());
    case VarType::Currency: return Variant(toCurrency());
    case VarType::Decimal: return Variant(toDecimal());
    case VarType::Date: return date(toDate());
    case VarType::String: return Variant(toString());
    case VarType::Boolean: return Variant(toBool());
    case VarType::ByteArray: return Variant(toBytes());
    case VarType::Object: return Variant(toObject());
    case VarType::Error: return errorValue(errorCode());
    }
    raiseTypeMismatch();
}

bool IsNumeric(const Variant& value) {
    if (value.isEmpty() || value.isNumberKind()) return true;
    return value.isString() && IsNumeric(value.toString());
}

std::string Str(const Variant& value) {
    // Must come before the number test: isNumberKind includes Boolean, and the text would get a
    // leading blank.
    if (value.type() == VarType::Boolean) return value.toString();
    // Kinds that are not numbers go through a double, so a Date gives its serial number, while
    // Null raises.
    const std::string text = value.isNumberKind() ? value.toString() : Variant(value.toDouble()).toString();
    // The blank holds the place of a minus sign: 5 gives " 5" and -5 gives "-5".
    return text.starts_with('-') ? text : " " + text;
}

// A plain number is no date here, although toDate would accept it as a serial.
bool IsDate(const Variant& value) {
    if (value.type() == VarType::Date) return true;
    return value.isString() && IsDate(value.toString());
}

}  // namespace automation
