#pragma once
// How the classification compares the rows of its two sides: keys by one order that both
// sides share (texts by their bytes without the blanks around them, numbers and dates by
// value, Null before every value), and the other columns for equality, with the conversions
// and tolerances that let a number read from one database equal the same number read from
// another.

#include "ado/data_type.h"
#include "automation/variant.h"

#include <cstdint>
#include <string>

namespace zelk {

// The kind in which the values of a key column are ordered. SqliteDate: a date-time key of a
// side that keeps date-times as texts (SQLite, the desktop database), whose values are all the
// millisecond SQLite reads them as, however the reading typed them.
enum class KeyKind { Text, Number, Date, SqliteDate };

// Texts, numbers (truth values included) and dates by their ADO type; anything else as text.
KeyKind KeyKindOfType(ado::DataType type);
// The kind of one value.
KeyKind KeyKindOfValue(const automation::Variant& value);

// A key value brought to the kind its column is compared in.
class KeyValue {
public:
    KeyValue() = default;
    // Raises "Type mismatch" for a value that is to be a number and reads as none, and for a
    // value that is to be a date, is no text and reads as none. A text that is to be a date is
    // the moment SQLite reads it as (sqltext::sqliteMomentOf), which is the one order of the
    // texts of a date-time key on every side: a program's date is compared with it as the text
    // the program writes it in; a text SQLite reads as no date-time is compared by its bytes,
    // before every moment.
    KeyValue(const automation::Variant& value, KeyKind kind);

    bool isNull() const { return form_ == Form::Null; }
    // The value as a message shows it.
    std::string text() const;
    // Below 0, 0 or above 0; Null before every value and equal to Null.
    friend int compare(const KeyValue& a, const KeyValue& b);

private:
    void readText(const std::string& text);

    enum class Form : std::uint8_t { Null, Whole, Exact, Real, Text, Moment };
    Form form_ = Form::Null;
    std::int64_t whole_ = 0;
    automation::Decimal exact_;
    double real_ = 0;          // also a date's serial number
    std::int64_t moment_ = 0;  // a date-time text's, in SQLite's milliseconds (sqltext::SqliteMoment)
    std::string text_;         // also a date-time text's, as a message names it
};

// 1 when the source value orders after the target value, 0 when they are equal, -1 when it
// orders before. Values of different kinds are compared in the kind of one of them: the
// source's with conversion side 1, the target's with any other; a text is compared without
// the blanks around it.
int CompareKeyValues(const automation::Variant& source, const automation::Variant& target, int conversionSide);

// The text of a date-time key value as SQLite holds it: a text as it is, a date as the text the
// program writes it in. Raises "Type mismatch" for a value that is neither.
std::string SqliteKeyText(const automation::Variant& value);

// Whether two values of a non-key column are the same: Null only equals Null; texts without
// their trailing blanks, by their bytes, or as one moment when they are date-times that differ
// only in the zeros ending their fractions of a second; numbers of any kind (a number and a numeric text
// too) by value, within 1.2e-7 where one is single precision and 3e-14 where one is double;
// a truth value or a date against the other value converted to a truth value or a date; any
// other pair by their texts.
bool ValuesEqual(const automation::Variant& a, const automation::Variant& b);
bool NumbersEqual(const automation::Variant& a, const automation::Variant& b);
// A number kind other than a truth value.
bool IsNumericType(const automation::Variant& value);

}  // namespace zelk
