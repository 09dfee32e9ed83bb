/*
 * Splits a date serial into parts and marks whether its date and its time count, going by the
 * field's shape and, for ByValue, by the value itself.
 */
#include "ado/date_time_value.h"

#include "automation/vb_date.h"
#include "sqltext/date_time_ranges.h"

namespace ado {

DateShape dateShapeOf(DataType type) {
    if (type == adDBDate) return DateShape::DateOnly;
    if (type == adDBTime) return DateShape::TimeOnly;
    return DateShape::ByValue;
}

sqltext::DateTimeValue dateTimeValueOf(double moment, DateShape shape, sqltext::DbmsKind kind) {
    const automation::PreciseDateParts precise = automation::preciseDateParts(moment);
    const automation::DateParts& p = precise.parts;
    sqltext::DateTimeValue value{p.year, p.month, p.day, p.hour, p.minute, p.second, precise.microsecond, true, true};
    const bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0 && precise.microsecond == 0;
    // 30 December 1899 is day 0 of the serial, so 0.5 is noon without a date.
    const bool dayZero = p.year == 1899 && p.month == 12 && p.day == 30;
    switch (shape) {
    // A time other than midnight is kept even here.
    case DateShape::DateOnly: value.hasTime = !midnight; break;
    case DateShape::TimeOnly: value.hasDate = false; break;
    case DateShape::ByValue:
        // Thus 0.5 becomes a time alone, while 45000.0 becomes a date alone unless the database
        // compares date-times as texts. Serial 0.0 counts as a date.
        if (dayZero && !midnight)
            value.hasDate = false;
        else if (midnight && !sqltext::comparesDateTimesAsTexts(kind))
            value.hasTime = false;
        break;
    }
    return value;
}

}  // namespace ado
