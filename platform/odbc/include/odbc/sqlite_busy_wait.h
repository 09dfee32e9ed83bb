#pragma once
// How long a connection to a SQLite file waits for another connection's lock on the file before
// it gives up with "database is locked". One wait for every way the program reaches a SQLite
// file: its own SQLite connections (the desktop-database provider, the native library's)
// through sqlite3_busy_timeout, and the SQLite3 ODBC driver through its "Timeout" key, without
// which the driver waits 100 seconds.

#include "odbc/diagnostics.h"

#include <sql.h>

#include <optional>
#include <string>
#include <string_view>

namespace odbc {

inline constexpr int kSqliteBusyTimeoutMs = 5000;

// The SQLite3 driver's connection key for the wait: "Timeout=5000".
std::string sqliteBusyTimeoutKey();

// The key for a connection to a data source of the SQLite3 driver whose odbc.ini entry names no
// Timeout of its own; none for any other data source.
std::optional<std::string> sqliteBusyTimeoutKeys(std::string_view dataSource);
// The same for a whole connection string: by its DSN, or by its DRIVER when it names no data
// source; none when it sets a Timeout itself.
std::optional<std::string> sqliteBusyTimeoutKeysOf(std::string_view connectionString);

// SQLite's busy and locked results (SQLITE_BUSY, SQLITE_LOCKED, with or without their
// extended codes): another connection held the file longer than the wait.
bool isLockedResult(int sqliteResult);

// SQLite's message for a file that stayed locked, naming the file and the wait:
// "database is locked (the file /data/lab.db stayed locked by another connection for the 5
// seconds waited)". A transaction that read the file before another connection wrote it
// (SQLite's extended result SQLITE_BUSY_SNAPSHOT, given as sqliteResult) cannot wait for the
// other at all, and its message says so instead.
std::string lockedFileMessage(std::string_view message, std::string_view file, int sqliteResult = 0);

// A failure of the SQLite3 driver (whose native error is SQLite's result) because the file
// stayed locked, with its first message naming the file of the connection; any other
// failure as it is.
Error namingLockedFile(const Error& failure, SQLHDBC connection);

}  // namespace odbc
