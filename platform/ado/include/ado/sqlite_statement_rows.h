#pragma once
// The rows of a statement that a caller runs on a SQLite connection of its own (one that
// carries functions or attachments of its own), read into a client-side recordset the way
// the desktop-database provider reads its results.

#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ado {

class Recordset;

// Steps the prepared statement to its end; the recordset is on its first row and refers to
// no connection. declaredTypes[i], when given and not empty, is taken as column i's declared
// SQL type ("TEXT", "BOOLEAN", "INTEGER"...) in place of SQLite's, which an expression does
// not have; values that do not fit it give the column the type they need, as for a table's
// column. A failure of SQLite raises a ProviderError with its message.
std::shared_ptr<Recordset> readStatementRows(sqlite3* database, sqlite3_stmt* statement,
                                             const std::vector<std::string>& declaredTypes = {});

}  // namespace ado
