#pragma once
// The roads by which the fetch benchmark reads one table: each gives the number of rows it
// read and touches every value, as a reader of the rows would.

#include <string>

namespace fetch {

extern const char* const kSelect;

// SQLExecDirect, the five columns bound as arrays of 1000 rows, SQLFetchScroll to the end.
long long bareBlockLoop(const std::string& odbcConnection);
// A client-side recordset opened on a connection of the data-access layer (every row fetched
// into it); with readValues, every value of it read afterwards.
long long recordsetRead(const std::string& connectionString, bool readValues);
// A forward-only cursor of the data-access layer read ahead on a thread of its own, every
// value of each row looked at: how a synchronisation's walk reads a side.
long long cursorRead(const std::string& connectionString);
// MakeSQL, Execute, NextResult, then NextRecord and GetFieldByIndex for every value.
long long nativeRead(const std::string& nativeConnection, const std::string& resultFolder);

}  // namespace fetch
