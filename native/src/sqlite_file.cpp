/*
 * Finds the SQLite file behind an ODBC connection and opens it a second time through SQLite's own
 * interface. A location is given only where the settings allow direct access; it then carries to
 * the SqliteFile constructor which extension and foreign key setting the new connection needs.
 * From there on calls pass through check, which turns a failing result code into a SqliteFailure,
 * while the handle and compiled statements are held by owning members that release them when an
 * exception is thrown.
 */
#include "sqlite_file.h"

#include <sys/stat.h>

#include "db_connection.h"
#include "jet/extension.h"
#include "odbc/block_reading.h"
#include "odbc/data_sources.h"
#include "odbc/long_value.h"
#include "odbc/sqlite_busy_wait.h"
#include "sqltext/identifiers.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// The names SQLite treats specially (empty, :memory:, file: URIs) are ruled out before the file
// system is asked. stat follows symbolic links, so a link to a regular file passes.
bool isPlainFile(const std::string& path) {
    struct stat status {};
    return !path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0 && ::stat(path.c_str(), &status) == 0 &&
           S_ISREG(status.st_mode);
}

SqliteDataSourceSettings dataSourceSettings(const std::string& dataSource) {
    auto value = [&](const char* key) { return odbc::profileString(dataSource, key, "odbc.ini"); };
    // The values fill the struct by position, so their order must match its fields. For LoadExt
    // any non-empty text counts, not only a switched-on value.
    return {value("Database"), odbc::isSwitchedOn(value("ReadOnly")), odbc::isSwitchedOn(value("JDConv")),
            !value("LoadExt").empty(), odbc::isSwitchedOn(value("FKSupport"))};
}

}  // namespace

std::optional<SqliteFileLocation> writableFileOf(const SqliteDataSourceSettings& settings) {
    if (settings.readOnly || settings.julianDays || settings.ownExtensions || !isPlainFile(settings.database))
        return std::nullopt;
    return SqliteFileLocation{settings.database, false, settings.foreignKeys};
}

std::optional<SqliteFileLocation> readableFileOf(SqliteDataSourceSettings settings) {
    // Clears the flag on the by-value copy, so the caller's settings stay unchanged; the other
    // exclusions still apply.
    settings.readOnly = false;
    return writableFileOf(settings);
}

namespace {

std::optional<SqliteFileLocation> fileOf(const DbConnection& connection, bool toRead) {
    if (!connection.isSqliteDriver()) return std::nullopt;
    const ConnectionTarget& target = connection.target();
    if (!target.desktopFile) {
        SqliteDataSourceSettings settings = dataSourceSettings(target.dataSource);
        // the file the connection named stands over the data source's own
        if (!target.database.empty()) settings.database = target.database;
        return toRead ? readableFileOf(settings) : writableFileOf(settings);
    }
    // For a desktop file, dataSource holds the path itself and no odbc.ini entry is consulted, so
    // reading and writing get the same answer.
    if (!isPlainFile(target.dataSource)) return std::nullopt;
    return SqliteFileLocation{target.dataSource, true, false};
}

}  // namespace

std::optional<SqliteFileLocation> sqliteFileOf(const DbConnection& connection) { return fileOf(connection, false); }

std::optional<SqliteFileLocation> sqliteFileToRead(const DbConnection& connection) { return fileOf(connection, true); }

std::vector<SqliteOpenDatabase> openDatabasesOf(DbConnection& connection) {
    std::vector<SqliteOpenDatabase> databases;
    try {
        std::unique_ptr<QueryObject> list = connection.newStatement();
        list->execDirectPlain("PRAGMA database_list");
        while (list->fetch() != SQL_NO_DATA) {
            const auto name = list->guarded([&] { return odbc::readWhole(list->handle(), 2, SQL_C_CHAR); });
            const auto file = list->guarded([&] { return odbc::readWhole(list->handle(), 3, SQL_C_CHAR); });
            databases.push_back({name.value_or(""), file.value_or("")});
        }
    } catch (const VumoError&) {
        // A failure here only means that the list is unknown: the error text is emptied, and rows
        // already collected are dropped rather than returned as a partial list.
        connection.setErrorText({});
        return {};
    }
    return databases;
}

// Compares device and inode, so different spellings, symbolic links and hard links of one file
// match. If either path cannot be examined, the answer is false.
bool isSameFile(const std::string& first, const std::string& second) {
    struct stat one {
    }, two{};
    return ::stat(first.c_str(), &one) == 0 && ::stat(second.c_str(), &two) == 0 && one.st_dev == two.st_dev &&
           one.st_ino == two.st_ino;
}

// Compares primary codes, which works because the failures raised here mask the result with 0xff:
// a unique violation, 2067, becomes 19, SQLITE_CONSTRAINT.
bool SqliteFailure::isRowsOwnReason() const {
    return code == SQLITE_CONSTRAINT || code == SQLITE_MISMATCH || code == SQLITE_TOOBIG || code == SQLITE_RANGE;
}

SqliteFile::SqliteFile(const SqliteFileLocation& location, Access access) {
    sqlite3* opened = nullptr;
    const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // Without SQLITE_OPEN_CREATE a missing file is an error, not a new database. NOMUTEX means
    // that two threads must not use this connection at the same time.
    const int rc = sqlite3_open_v2(location.path.c_str(), &opened, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite may hand back a handle even when opening fails; it is taken over before the test so
    // that it is closed on the throw, and its message can still be read.
    database_.reset(opened);
    if (rc != SQLITE_OK) throw SqliteFailure{opened ? sqlite3_errmsg(opened) : sqlite3_errstr(rc), rc & 0xff};
    sqlite3_extended_result_codes(handle(), 0);
    // the program's one wait for a locked SQLite file (the ODBC driver's own connection ends
    // its transactions before this one writes)
    check(sqlite3_busy_timeout(handle(), odbc::kSqliteBusyTimeoutMs));
    if (location.jetExtension) loadJetExtension();
    if (location.foreignKeys) run("PRAGMA foreign_keys = ON");
}

// As the driver does: a file whose extension does not load is used without it.
void SqliteFile::loadJetExtension() {
    // Extension loading is switched on just for this one call and off again afterwards. This
    // option enables the C function only, not the SQL function load_extension().
    check(sqlite3_db_config(handle(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr));
    char* failure = nullptr;
    sqlite3_load_extension(handle(), jet::extensionPath().c_str(), nullptr, &failure);
    sqlite3_free(failure);
    check(sqlite3_db_config(handle(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr));
}

// Call it straight after the SQLite call it judges, since the message is read from the connection
// and describes its latest call. Locked results get a message that also names the main database
// file.
int SqliteFile::check(int rc) const {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
    if (odbc::isLockedResult(rc))
        throw SqliteFailure{odbc::lockedFileMessage(sqlite3_errmsg(handle()), sqlite3_db_filename(handle(), "main"),
                                                    sqlite3_extended_errcode(handle())),
                            rc & 0xff};
    throw SqliteFailure{sqlite3_errmsg(handle()), rc & 0xff};
}

void SqliteFile::attach(const std::string& path, const std::string& schema) {
    // The path is bound as a value and needs no quoting; the schema name is put into the text as a
    // quoted identifier.
    SqliteStatement statement = prepare("ATTACH DATABASE ? AS " + sqltext::quoteName(schema));
    check(sqlite3_bind_text(statement.get(), 1, path.c_str(), -1, SQLITE_TRANSIENT));
    check(sqlite3_step(statement.get()));
}

void SqliteFile::run(const std::string& sql) { check(sqlite3_exec(handle(), sql.c_str(), nullptr, nullptr, nullptr)); }

SqliteStatement SqliteFile::prepare(const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(handle(), sql.c_str(), static_cast<int>(sql.size()), &raw, &tail);
    // Owned before anything can throw, so that the errors below still finalize the statement.
    SqliteStatement statement(raw);
    check(rc);
    // SQLite reports success but gives no statement for text that is empty or holds only comments.
    if (raw == nullptr) throw SqliteFailure{"The statement is empty.", SQLITE_ERROR};
    // SQLite compiles just the first statement and points tail at the rest. Blanks and semicolons
    // may follow; anything else raises, even a comment.
    for (; tail && *tail; ++tail) {
        if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n' && *tail != ';')
            throw SqliteFailure{"The statement is followed by another.", SQLITE_ERROR};
    }
    return statement;
}

void SqliteFile::rollbackQuietly() noexcept {
    // SQLite ends the transaction by itself after some errors; autocommit is then on again and a
    // ROLLBACK would fail. Its result is ignored.
    if (!sqlite3_get_autocommit(handle())) sqlite3_exec(handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace vumo
