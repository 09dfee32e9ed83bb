#pragma once
// Owners of a SQLite database connection and of a compiled statement. Header-only, so that
// callers holding a SQLite connection of their own (the native library's file roads) share
// them without linking the ADO layer.

#include <sqlite3.h>

#include <memory>

namespace ado::sqlite {

struct DatabaseCloser {
    void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

using DatabasePtr = std::unique_ptr<sqlite3, DatabaseCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

}  // namespace ado::sqlite
