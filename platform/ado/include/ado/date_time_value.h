#pragma once
// An Automation date (to the microsecond) as the moment that SQL text and key conditions write
// (sqltext::DateTimeValue): a date, a time of day or both, by the column's type and the server.

#include "ado/data_type.h"
#include "sqltext/literals.h"

namespace ado {

// What a column of the type holds: a date (adDBDate), a time of day (adDBTime), or whatever
// the value is (every other type).
enum class DateShape { ByValue, DateOnly, TimeOnly };
DateShape dateShapeOf(DataType type);

// The moment in the shape. By its value, a time on 30 December 1899 (day zero) is the time
// alone, and a midnight the date alone, except where the server compares date-times as texts
// (sqltext::comparesDateTimesAsTexts), whose columns keep a midnight with its time. A date
// column of SQLite may hold a time: a date-only value keeps one that is not midnight.
sqltext::DateTimeValue dateTimeValueOf(double moment, DateShape shape, sqltext::DbmsKind kind);

}  // namespace ado
