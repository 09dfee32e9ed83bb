#pragma once
// The function by which statements of the desktop database join a date-time column with the
// moment that a value of another table reads as (sqltext::joinedDateTimeRange).

struct sqlite3;

namespace jet {

// Registers sqltext::kTextRangeFunction. Returns SQLite's result code.
int registerDateTimeRangeFunction(sqlite3* db);

}  // namespace jet
