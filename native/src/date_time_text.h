#pragma once
// ODBC date, time and timestamp values as texts for statements, logs and record files:
// ISO 8601 forms "yyyy-mm-dd", "hh:mm:ss" and "yyyy-mm-dd hh:mm:ss". A value that is no
// valid date or time gives the empty text.

#include <sql.h>

#include <cstddef>
#include <string>

namespace vumo {

// The longest text of a timestamp in the program's one form ("yyyy-mm-dd hh:mm:ss.ffffff").
constexpr size_t kTimestampTextWidth = 26;

// A real moment: year 1 to 9999, a day of its month, a time of day.
bool isValidTimestamp(const SQL_TIMESTAMP_STRUCT& timestamp);

std::string dateText(const SQL_DATE_STRUCT& date);
std::string timeText(const SQL_TIME_STRUCT& time);

// The date alone when the time is midnight, the time alone on 30 December 1899 (day zero of
// date values); a fraction of a second follows the seconds (".123"), so that no value is
// lost.
std::string timestampText(const SQL_TIMESTAMP_STRUCT& timestamp);

// Appends the date, the time and (when there is one) the fraction, whatever the date and time:
// the form a server reads back as the same timestamp. False (nothing appended) for a value
// that is no valid timestamp.
bool appendFullTimestampText(std::string& out, const SQL_TIMESTAMP_STRUCT& timestamp);

}  // namespace vumo
