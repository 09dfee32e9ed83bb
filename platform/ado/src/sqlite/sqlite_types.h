#pragma once
// ADO's field types for SQLite's declared column types, and the values of a column as ADO
// gives them (dates stored as ISO text become dates, numbers of a NUMERIC column decimals).

#include "ado/field_info.h"
#include "automation/variant.h"

#include <optional>
#include <string>
#include <vector>

namespace ado::sqlite {

// Jet's size for a text column without a length (its memo size).
inline constexpr std::int32_t kUnboundedTextSize = 536870910;

FieldInfo fieldInfoOfDeclared(const std::string& name, const std::string& declaredType, bool nullable = true);
// The field for a column without a declared type (an expression), from its values.
FieldInfo fieldInfoOfValues(const std::string& name, const std::vector<automation::Variant>& values);

// Whether every value of the column, as read from SQLite (integer, real, text, bytes or Null),
// can be given as the field's type (not a text in an INTEGER column...); a column whose values
// do not fit its declared type is given as text instead.
bool valuesFit(const FieldInfo& field, const std::vector<automation::Variant>& values);
// The value in the field's type; one the field cannot give stays as SQLite holds it.
automation::Variant valueOf(const FieldInfo& field, automation::Variant stored);
// The value in the field's type; none when the field cannot give it.
std::optional<automation::Variant> fittedValue(const FieldInfo& field, automation::Variant stored);
// The value as SQLite stores it: dates in the one text form of the program's SQLite date-times
// (sqltext::dateTimeText: "yyyy-mm-dd hh:mm:ss", a fraction of a second where there is one, of
// three digits or six), Booleans as 1 and 0.
automation::Variant storedValueOf(const automation::Variant& value);

}  // namespace ado::sqlite
