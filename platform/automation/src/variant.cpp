/*
 * Builds Variants and answers simple questions about them. A Variant pairs a type tag with a
 * storage value, and several tags share one form of storage: whole numbers and error codes are
 * held as int64, Single, Double and Date as double. The tag therefore has to be checked before the
 * storage is read, and the constructors widen their value to the shared form.
 */
#include "automation/variant.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"

namespace automation {

const char* typeName(VarType type) {
    switch (type) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Integer: return "Integer";
    case VarType::Long: return "Long";
    case VarType::Single: return "Single";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    case VarType::Object: return "Object";
    case VarType::Error: return "Error";
    case VarType::Boolean: return "Boolean";
    case VarType::Decimal: return "Decimal";
    case VarType::Byte: return "Byte";
    case VarType::LongLong: return "LongLong";
    case VarType::ByteArray: return "Byte()";
    }
    // Reached only by a value outside the cases above. The switch has no default, so a compiler
    // can warn when a new type is not handled.
    return "Unknown";
}

Variant Variant::null() { return Variant(VarType::Null, std::monostate{}); }
Variant Variant::date(double serial) { return Variant(VarType::Date, serial); }
Variant Variant::errorValue(std::int32_t code) { return Variant(VarType::Error, std::int64_t(code)); }

Variant::Variant(bool value) : type_(VarType::Boolean), storage_(value) {}
Variant::Variant(std::int16_t value) : type_(VarType::Integer), storage_(std::int64_t(value)) {}
Variant::Variant(std::int32_t value) : type_(VarType::Long), storage_(std::int64_t(value)) {}
Variant::Variant(std::int64_t value) : type_(VarType::LongLong), storage_(value) {}
Variant::Variant(std::uint8_t value) : type_(VarType::Byte), storage_(std::int64_t(value)) {}
Variant::Variant(float value) : type_(VarType::Single), storage_(double(value)) {}
Variant::Variant(double value) : type_(VarType::Double), storage_(value) {}
Variant::Variant(Currency value) : type_(VarType::Currency), storage_(value) {}
Variant::Variant(Decimal value) : type_(VarType::Decimal), storage_(value) {}
Variant::Variant(std::string value) : type_(VarType::String), storage_(std::move(value)) {}
// A null pointer becomes an empty String, not a Null Variant.
Variant::Variant(const char* value) : type_(VarType::String), storage_(std::string(value ? value : "")) {}
Variant::Variant(ByteArray value) : type_(VarType::ByteArray), storage_(std::move(value)) {}
Variant::Variant(ObjectPtr value) : type_(VarType::Object), storage_(std::move(value)) {}

// Boolean counts as a number, while Date and Empty do not; callers that accept those test for them
// separately.
bool Variant::isNumberKind() const noexcept {
    switch (type_) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong:
    case VarType::Byte:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Decimal:
    case VarType::Boolean: return true;
    default: return false;
    }
}

// No conversion takes place: Integer 1 and Long 1 differ although both store the int64 1. Two Null
// Variants are equal here.
bool operator==(const Variant& a, const Variant& b) { return a.type_ == b.type_ && a.storage_ == b.storage_; }

void Variant::raiseTypeMismatch() const { raiseRuntimeError(vb_error::kTypeMismatch); }

void Variant::requireNotNull() const {
    if (type_ == VarType::Null) raiseRuntimeError(vb_error::kInvalidUseOfNull);
}

bool IsNull(const Variant& value) { return value.isNull(); }
bool IsEmpty(const Variant& value) { return value.isEmpty(); }

}  // namespace automation
