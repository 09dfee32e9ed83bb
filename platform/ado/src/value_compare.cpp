/*
 * Orders two values of possibly different types, giving a negative, zero or positive result.
 * Missing values are settled first, then numbers with dates, Booleans, and byte arrays; whatever
 * remains is compared as text in Text mode, so a Boolean against a number is compared by their
 * texts.
 */
#include "ado/value_compare.h"

#include "automation/vb_text.h"

#include <algorithm>

namespace ado {

using automation::Variant;
using automation::VarType;

namespace {

int sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

bool isExactWhole(VarType t) {
    return t == VarType::Integer || t == VarType::Long || t == VarType::LongLong || t == VarType::Byte;
}

// Doubles hold whole numbers exactly only up to 2^53, so two whole numbers are compared as int64,
// and a LongLong or Decimal beside another type goes through decimals.
int compareNumbers(const Variant& a, const Variant& b) {
    if (isExactWhole(a.type()) && isExactWhole(b.type())) {
        std::int64_t x = a.toInt64(), y = b.toInt64();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.type() == VarType::Decimal || b.type() == VarType::Decimal || a.type() == VarType::LongLong ||
        b.type() == VarType::LongLong)
        return compare(a.toDecimal(), b.toDecimal());
    return sign(a.toDouble() - b.toDouble());
}

bool isNumberOrDate(const Variant& v) {
    return v.type() == VarType::Date || (v.isNumberKind() && v.type() != VarType::Boolean);
}

}  // namespace

int compareValues(const Variant& a, const Variant& b) {
    // Null and Empty count as equal to each other and come before every other value.
    if (a.isNull() || b.isNull() || a.isEmpty() || b.isEmpty()) {
        bool aNone = a.isNull() || a.isEmpty(), bNone = b.isNull() || b.isEmpty();
        return aNone == bNone ? 0 : (aNone ? -1 : 1);
    }
    if (isNumberOrDate(a) && isNumberOrDate(b)) return compareNumbers(a, b);
    // True counts as 1 here, so False comes before True.
    if (a.type() == VarType::Boolean && b.type() == VarType::Boolean) return int(a.toBool()) - int(b.toBool());
    if (a.bytesValue() && b.bytesValue()) {
        const automation::ByteArray &x = *a.bytesValue(), &y = *b.bytesValue();
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end()) ? -1 : (x == y ? 0 : 1);
    }
    if (a.stringValue() && b.stringValue())
        return automation::StrComp(*a.stringValue(), *b.stringValue(), automation::CompareMethod::Text);
    return automation::StrComp(a.toString(), b.toString(), automation::CompareMethod::Text);
}

}  // namespace ado
