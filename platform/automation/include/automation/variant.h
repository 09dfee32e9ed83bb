#pragma once
// The Automation Variant: one value of any of the kinds that VB and ADO exchange, with the
// conversions of Automation (CBool, CInt, CLng, CDbl, CCur, CDec, CDate, CStr).
// Conversions raise EngineError with VB's numbers: 13 type mismatch, 6 overflow, 94 invalid
// use of Null.

#include "automation/decimal.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace automation {

// Base of everything a Variant can hold by reference (VB's Object).
class Object {
public:
    virtual ~Object() = default;
};
using ObjectPtr = std::shared_ptr<Object>;

using ByteArray = std::vector<std::uint8_t>;

// The kinds, numbered as VB's VarType numbers them.
enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,  // 16-bit
    Long = 3,     // 32-bit
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Decimal = 14,
    Byte = 17,
    LongLong = 20,     // 64-bit
    ByteArray = 8209,  // vbArray + vbByte
};

// VB's TypeName of a kind: "Empty", "Null", "Integer", ..., "Byte()".
const char* typeName(VarType type);

// Currency: a 64-bit whole number of ten-thousandths.
struct Currency {
    static constexpr std::int64_t kScale = 10000;
    std::int64_t scaled = 0;

    static Currency fromDouble(double value);  // rounds to four decimals; Overflow beyond range
    double toDouble() const { return static_cast<double>(scaled) / kScale; }
    friend bool operator==(Currency a, Currency b) { return a.scaled == b.scaled; }
};

class Variant {
public:
    Variant() = default;  // Empty
    static Variant null();
    static Variant date(double serial);
    static Variant errorValue(std::int32_t code);

    Variant(bool value);
    Variant(std::int16_t value);
    Variant(std::int32_t value);
    Variant(std::int64_t value);
    template <typename T>  // long long, where it is not std::int64_t: LongLong too
    requires(std::same_as<T, long long> && !std::same_as<long long, std::int64_t>) Variant(T value)
        : Variant(static_cast<std::int64_t>(value)) {}
    Variant(std::uint8_t value);
    Variant(float value);
    Variant(double value);
    Variant(Currency value);
    Variant(Decimal value);
    Variant(std::string value);
    Variant(const char* value);
    Variant(std::string_view value) : Variant(std::string(value)) {}
    Variant(ByteArray value);
    Variant(ObjectPtr value);
    template <std::derived_from<Object> T>
    Variant(std::shared_ptr<T> value) : Variant(ObjectPtr(std::move(value))) {}

    VarType type() const noexcept { return type_; }
    bool isEmpty() const noexcept { return type_ == VarType::Empty; }
    bool isNull() const noexcept { return type_ == VarType::Null; }
    bool isString() const noexcept { return type_ == VarType::String; }
    // A number kind: Integer, Long, LongLong, Byte, Single, Double, Currency, Decimal, Boolean.
    bool isNumberKind() const noexcept;

    bool toBool() const;
    std::int16_t toInt16() const;  // CInt: rounds half to even
    std::int32_t toInt32() const;  // CLng
    std::int64_t toInt64() const;
    std::uint8_t toByte() const;     // CByte
    float toSingle() const;          // CSng
    double toDouble() const;         // CDbl
    Currency toCurrency() const;     // CCur
    Decimal toDecimal() const;       // CDec
    double toDate() const;           // CDate, as the serial number of the date
    std::string toString() const;    // CStr
    ByteArray toBytes() const;       // a byte array, or the bytes of a text
    ObjectPtr toObject() const;      // type mismatch for anything but an object reference
    std::int32_t errorCode() const;  // the code of an error value

    template <std::derived_from<Object> T>
    std::shared_ptr<T> object() const {
        return std::dynamic_pointer_cast<T>(toObject());
    }

    // Direct views of a held text or byte array, nullptr for any other kind.
    const std::string* stringValue() const noexcept { return std::get_if<std::string>(&storage_); }
    const ByteArray* bytesValue() const noexcept { return std::get_if<ByteArray>(&storage_); }
    // The same, writable: a long value built piece by piece grows where it is held instead of
    // being copied whole for each piece. The kind stays as it is.
    std::string* editableString() noexcept { return std::get_if<std::string>(&storage_); }
    ByteArray* editableBytes() noexcept { return std::get_if<ByteArray>(&storage_); }

    // The value as text, with Null and Empty giving an empty text ("" & value in VB).
    std::string textOrEmpty() const;

    // The value converted to another kind (Null stays Null, Empty becomes that kind's zero).
    Variant convertTo(VarType type) const;

    // Same kind and same value (Null equals Null): identity of values, not VB's "=".
    friend bool operator==(const Variant& a, const Variant& b);

private:
    using Storage =
        std::variant<std::monostate, bool, std::int64_t, double, Currency, Decimal, std::string, ByteArray, ObjectPtr>;
    Variant(VarType type, Storage storage) : type_(type), storage_(std::move(storage)) {}

    [[noreturn]] void raiseTypeMismatch() const;
    void requireNotNull() const;
    double numberOrDate() const;
    std::int64_t roundedWhole(double low, double high) const;

    VarType type_ = VarType::Empty;
    Storage storage_;
};

bool IsNull(const Variant& value);
bool IsEmpty(const Variant& value);
// As VB: True for Empty, a number kind or a text that reads as a number; False for Null,
// dates and everything else.
bool IsNumeric(const Variant& value);
// True for a Date, or a text that reads as a date or time.
bool IsDate(const Variant& value);

}  // namespace automation
