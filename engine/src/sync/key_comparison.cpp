#include "sync/key_comparison.h"

#include "ado/date_time_value.h"
#include "automation/engine_error.h"
#include "automation/vb_number.h"
#include "automation/vb_text.h"
#include "sqltext/date_time_ranges.h"
#include "sqltext/literals.h"

#include <cmath>

namespace zelk {

using automation::Variant;
using automation::VarType;

namespace {

template <typename T>
int orderOf(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool isWholeKind(VarType type) {
    return type == VarType::Integer || type == VarType::Long || type == VarType::LongLong || type == VarType::Byte ||
           type == VarType::Boolean;
}

// Two texts of one moment whose fractions of a second are written with more or fewer digits
// ("10:30:00.5" and "10:30:00.500", "10:30:00" and "10:30:00.000"): SQLite keeps date-times as
// texts, which other programs write otherwise than this one.
bool sameMomentTexts(std::string_view a, std::string_view b) {
    return a.find(':') != std::string_view::npos &&
           sqltext::canonicalDateTimeText(a) == sqltext::canonicalDateTimeText(b);
}

// The text the program writes a date in for SQLite.
std::string sqliteTextOfDate(double date) {
    return sqltext::dateTimeText(ado::dateTimeValueOf(date, ado::DateShape::ByValue, sqltext::DbmsKind::Sqlite));
}

// The millisecond that SQLite reads a date of the program as: that of the text the program
// writes it in.
std::int64_t sqliteMomentOfDate(double date) {
    const std::optional<sqltext::SqliteMoment> moment = sqltext::sqliteMomentOf(sqliteTextOfDate(date));
    return moment ? moment->julianMs : 0;
}

// A conversion that fails makes the two values differ.
template <typename Convert>
bool convertsEqual(Convert&& convert) {
    try {
        return convert();
    } catch (const automation::EngineError&) {
        return false;
    }
}

}  // namespace

KeyKind KeyKindOfType(ado::DataType type) {
    if (ado::isDateType(type)) return KeyKind::Date;
    switch (type) {
    case ado::adBoolean:
    case ado::adTinyInt:
    case ado::adSmallInt:
    case ado::adInteger:
    case ado::adBigInt:
    case ado::adUnsignedTinyInt:
    case ado::adUnsignedSmallInt:
    case ado::adUnsignedInt:
    case ado::adUnsignedBigInt:
    case ado::adSingle:
    case ado::adDouble:
    case ado::adCurrency:
    case ado::adDecimal:
    case ado::adNumeric:
    case ado::adVarNumeric: return KeyKind::Number;
    default: return KeyKind::Text;
    }
}

KeyKind KeyKindOfValue(const Variant& value) {
    if (value.type() == VarType::Date) return KeyKind::Date;
    if (value.isNumberKind()) return KeyKind::Number;
    return KeyKind::Text;
}

KeyValue::KeyValue(const Variant& value, KeyKind kind) {
    if (value.isNull()) return;
    switch (kind) {
    case KeyKind::Text:
        form_ = Form::Text;
        text_ = automation::Trim(value.toString());
        return;
    case KeyKind::Date:
        if (value.isString()) {
            readText(*value.stringValue());
            return;
        }
        form_ = Form::Real;
        real_ = value.toDate();
        return;
    case KeyKind::SqliteDate:
        // a date the reading made of the side's text: the text the program writes it in
        readText(SqliteKeyText(value));
        return;
    case KeyKind::Number: break;
    }
    const VarType type = value.type();
    if (isWholeKind(type) || value.isEmpty()) {
        form_ = Form::Whole;
        whole_ = value.isEmpty() ? 0 : value.toInt64();
    } else if (type == VarType::Decimal || type == VarType::Currency) {
        form_ = Form::Exact;
        exact_ = value.toDecimal();
    } else if (const auto decimal =
                   value.isString() ? automation::Decimal::parse(*value.stringValue()) : std::nullopt) {
        form_ = Form::Exact;
        exact_ = *decimal;
    } else {
        form_ = Form::Real;
        real_ = value.toDouble();  // a text that is no number raises Type mismatch here
    }
}

// A date-time kept as text (SQLite, the desktop database) is the moment SQLite reads it as; a
// text it reads as none is compared by itself, as the column holds it.
void KeyValue::readText(const std::string& text) {
    text_ = text;
    const auto moment = sqltext::sqliteMomentOf(text_);
    form_ = moment ? Form::Moment : Form::Text;
    if (moment) moment_ = moment->julianMs;
}

std::string KeyValue::text() const {
    switch (form_) {
    case Form::Null: return "Null";
    case Form::Whole: return std::to_string(whole_);
    case Form::Exact: return exact_.toString();
    case Form::Real: return automation::doubleText(real_);
    case Form::Text:
    case Form::Moment: return "'" + text_ + "'";
    }
    return {};
}

int compare(const KeyValue& a, const KeyValue& b) {
    using Form = KeyValue::Form;
    if (a.form_ == Form::Null || b.form_ == Form::Null) return orderOf(a.form_ != Form::Null, b.form_ != Form::Null);
    if (a.form_ == Form::Text || b.form_ == Form::Text) {
        // only a date column's texts that read as no date-time meet a value of another form:
        // they come first, as the side reads them (sqltext::sqliteMomentExpression)
        if (a.form_ != b.form_) return a.form_ == Form::Text ? -1 : 1;
        return a.text_.compare(b.text_) < 0 ? -1 : (a.text_ == b.text_ ? 0 : 1);
    }
    if (a.form_ == Form::Moment || b.form_ == Form::Moment) {
        const auto moment = [](const KeyValue& v) {
            return v.form_ == Form::Moment ? v.moment_ : sqliteMomentOfDate(v.real_);
        };
        return orderOf(moment(a), moment(b));
    }
    if (a.form_ == Form::Whole && b.form_ == Form::Whole) return orderOf(a.whole_, b.whole_);
    const auto real = [](const KeyValue& v) {
        return v.form_ == Form::Whole ? static_cast<double>(v.whole_)
                                      : (v.form_ == Form::Exact ? v.exact_.toDouble() : v.real_);
    };
    if (a.form_ == Form::Real || b.form_ == Form::Real) return orderOf(real(a), real(b));
    const auto exact = [](const KeyValue& v) {
        return v.form_ == Form::Whole ? automation::Decimal::fromInteger(v.whole_) : v.exact_;
    };
    const int order = compare(exact(a), exact(b));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int CompareKeyValues(const Variant& source, const Variant& target, int conversionSide) {
    const Variant& deciding = conversionSide == 1 ? source : target;
    const KeyKind kind = source.isString() && target.isString() ? KeyKind::Text : KeyKindOfValue(deciding);
    return compare(KeyValue(source, kind), KeyValue(target, kind));
}

std::string SqliteKeyText(const Variant& value) {
    return value.isString() ? *value.stringValue() : sqliteTextOfDate(value.toDate());
}

bool IsNumericType(const Variant& value) { return value.isNumberKind() && value.type() != VarType::Boolean; }

bool NumbersEqual(const Variant& a, const Variant& b) {
    if (a.type() == VarType::Single || b.type() == VarType::Single) {
        const float difference = a.toSingle() - b.toSingle();
        return difference == 0 || std::fabs(difference) < 1.2e-7f;
    }
    if (a.type() == VarType::Double || b.type() == VarType::Double) {
        const double difference = a.toDouble() - b.toDouble();
        return difference == 0 || std::fabs(difference) < 3e-14;
    }
    try {
        return compare(a.toDecimal(), b.toDecimal()) == 0;
    } catch (const automation::EngineError&) {
        return a.toDouble() == b.toDouble();  // beyond the decimal range
    }
}

bool ValuesEqual(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.type() == b.type()) {
        switch (a.type()) {
        case VarType::Single:
        case VarType::Double: return NumbersEqual(a, b);
        // without their trailing blanks, compared in place: the walk compares every text column
        case VarType::String: {
            const std::string_view x = automation::rtrimView(*a.stringValue()),
                                   y = automation::rtrimView(*b.stringValue());
            return x == y || sameMomentTexts(x, y);
        }
        case VarType::Decimal:
        case VarType::Currency: return compare(a.toDecimal(), b.toDecimal()) == 0;
        default: return a == b;
        }
    }
    if (a.type() == VarType::Boolean) return convertsEqual([&] { return b.toBool() == a.toBool(); });
    if (b.type() == VarType::Boolean) return convertsEqual([&] { return a.toBool() == b.toBool(); });
    if (a.type() == VarType::Date) return convertsEqual([&] { return b.toDate() == a.toDate(); });
    if (b.type() == VarType::Date) return convertsEqual([&] { return a.toDate() == b.toDate(); });
    if (IsNumericType(a) || IsNumericType(b)) {
        const Variant& other = IsNumericType(a) ? b : a;
        return automation::IsNumeric(other) && convertsEqual([&] { return NumbersEqual(a, b); });
    }
    return convertsEqual([&] { return a.toString() == b.toString(); });
}

}  // namespace zelk
