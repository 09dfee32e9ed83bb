#pragma once
// Owners of a SQLite database connection and of a compiled statement, and the check through
// which every SQLite call's outcome goes: the desktop-database provider's, and those of
// callers that hold a SQLite connection of their own.

#include <sqlite3.h>

#include <memory>
#include <string>

namespace ado::sqlite {

struct DatabaseCloser {
    void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

using DatabasePtr = std::unique_ptr<sqlite3, DatabaseCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Returns rc for SQLITE_OK, SQLITE_ROW and SQLITE_DONE; raises a ProviderError with the
// connection's message otherwise.
int check(int rc, sqlite3* database, const char* what);

}  // namespace ado::sqlite
