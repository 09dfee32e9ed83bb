#include "reading_beside_writes.h"

#include <sqlext.h>

#include <filesystem>
#include <optional>
#include <string>

#include "db_connection.h"
#include "sqlite_file.h"

namespace vumo {
namespace {

// The file of the connection's main database; none when it cannot be told.
std::optional<std::string> mainDatabaseFile(DbConnection& connection) {
    for (const SqliteOpenDatabase& database : openDatabasesOf(connection))
        if (database.name == "main") return database.file;
    return std::nullopt;
}

// Two connections of the SQLite driver on one file; when that cannot be told, they are taken
// to share it (a static cursor costs memory only).
bool shareSqliteFile(DbConnection& reader, DbConnection& destination) {
    if (!reader.isSqliteDriver() || !destination.isSqliteDriver()) return false;
    if (&reader == &destination) return true;
    const std::optional<std::string> read = mainDatabaseFile(reader), written = mainDatabaseFile(destination);
    if (!read || !written || read->empty() || written->empty()) return true;
    std::error_code error;
    const bool same = std::filesystem::equivalent(*read, *written, error);
    return same || error;
}

}  // namespace

void prepareReadBesideWrites(QueryObject& read, DbConnection& destination) {
    if (!shareSqliteFile(read.owner(), destination)) return;
    read.check(SQLSetStmtAttr(read.handle(), SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0),
               "SQLSetStmtAttr");
}

bool readsOnDestination(const DbConnection& reader, const DbConnection& destination) {
    return &reader == &destination && destination.isPostgresDriver() && destination.streamsResults();
}

}  // namespace vumo
