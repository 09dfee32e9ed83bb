#pragma once
// The Jet and VBA functions that queries of the desktop databases call, as SQLite functions.

struct sqlite3;

namespace jet {

// Registers the Jet and VBA functions (IsNull as jet_isnull, Len, Mid, Left as jet_left,
// Right as jet_right, UCase, LCase, Trim, CStr, CDbl, CLng, CDate, IsDate, Year, Month,
// Day, Hour, Minute, Second, Weekday, Now, Date, Time, InStr, IIf, Nz). Returns SQLite's
// result code.
int registerVbaFunctions(sqlite3* db);

}  // namespace jet
