#pragma once
// Owners of a SQLite database connection and of a compiled statement, and the check through
// which every SQLite call's outcome goes: the desktop-database provider's, and those of
// callers that hold a SQLite connection of their own.

#include "ado/sqlite_owners.h"

#include <string>

namespace ado::sqlite {

// Returns rc for SQLITE_OK, SQLITE_ROW and SQLITE_DONE; raises a ProviderError with the
// connection's message otherwise.
int check(int rc, sqlite3* database, const char* what);

// How long a statement waits in all for other connections' locks on its file (the one wait of
// every SQLite connection of the program, odbc/sqlite_busy_wait.h), and how long SQLite itself
// waits at one try.
extern const int kBusyTimeoutMs;
inline constexpr int kBusyTryMs = 150;

// Sets a connection's wait at one try; the calls below try again up to kBusyTimeoutMs.
void waitForLocks(sqlite3* database);

// A statement that SQLite gives up as busy is tried again when trying again is sound: it
// changed nothing (a read, BEGIN, COMMIT, the first write of a deferred transaction, which
// holds no lock yet) or SQLite rolled it back (a write outside a transaction). A write of a
// transaction that holds a lock already is not: that lock may be what the other connection
// waits for. Giving up and trying again lets go of the locks taken meanwhile: with one long
// wait, a thread reading a file through one connection while it asks another connection for
// a read lock, and a thread whose write waits for that first read to end, each wait for the
// other until one fails with "database is locked".
StatementPtr prepareWaiting(sqlite3* database, const char* sql, int size, const char** tail);
// The statement's first step (a later one holds its locks already), checked like check().
int firstStepWaiting(sqlite3* database, sqlite3_stmt* statement);
// Runs one statement that returns no rows.
void runWaiting(sqlite3* database, const char* sql);

}  // namespace ado::sqlite
