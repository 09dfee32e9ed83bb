#pragma once
// A SQLite database file that a transfer reads or writes through SQLite's own interface, beside
// the ODBC driver's connection to it: found from that connection (a desktop file's path, or the
// "Database" of a SQLite3 data source in odbc.ini) and opened as a second connection.

#include "ado/sqlite_owners.h"

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vumo {

class DbConnection;

// Where a connection of the SQLite3 ODBC driver keeps its database.
struct SqliteFileLocation {
    std::string path;
    // The connection loads the desktop-database extension (Jet's functions), which the
    // file's triggers and views may call.
    bool jetExtension = false;
    // The data source asks for foreign keys to be enforced.
    bool foreignKeys = false;
};

// What a SQLite3 data source's odbc.ini entry says of its file.
struct SqliteDataSourceSettings {
    std::string database;
    bool readOnly = false;
    bool julianDays = false;     // the driver stores timestamps as Julian day numbers
    bool ownExtensions = false;  // the driver loads extensions of the data source's own
    bool foreignKeys = false;
};

// The data source's file when it may be written beside the driver: a plain local file that
// exists, written as the driver writes it; none for an in-memory database, a URI, a folder, a
// missing file, or a data source that is read-only, stores Julian days or loads extensions.
std::optional<SqliteFileLocation> writableFileOf(const SqliteDataSourceSettings& settings);

// The data source's file when it may be read beside the driver: as writableFileOf, a
// read-only data source's file too.
std::optional<SqliteFileLocation> readableFileOf(SqliteDataSourceSettings settings);

// The file of a SQLite3 ODBC connection (a desktop file, or a data source's file as above);
// none for another driver.
std::optional<SqliteFileLocation> sqliteFileOf(const DbConnection& connection);
// The same for reading the file.
std::optional<SqliteFileLocation> sqliteFileToRead(const DbConnection& connection);

// A database a SQLite3 ODBC connection has open: "main", "temp" or an attached one's name, and
// its file (empty for an in-memory one).
struct SqliteOpenDatabase {
    std::string name;
    std::string file;
};
// The databases the connection has open, as SQLite lists them; none when they cannot be told.
std::vector<SqliteOpenDatabase> openDatabasesOf(DbConnection& connection);

// Both paths name one file.
bool isSameFile(const std::string& first, const std::string& second);

// A failure of a call on the file: SQLite's message and its primary result code.
struct SqliteFailure {
    std::string message;
    int code = SQLITE_ERROR;

    // The row's own reason (a constraint, a value too big or of the wrong type), which another
    // row need not meet.
    bool isRowsOwnReason() const;
};

class SqliteStatement {
public:
    explicit SqliteStatement(sqlite3_stmt* statement) : statement_(statement) {}
    sqlite3_stmt* get() const { return statement_.get(); }

private:
    ado::sqlite::StatementPtr statement_;
};

// One connection on the file, open for reading and writing, or for reading only (never
// creating it). Calls that fail raise SqliteFailure.
// Whether the statement holds the SQLite3 ODBC driver's escape clauses ({fn ...}, {d ...}),
// which the driver rewrites before SQLite sees the statement: SQLite's own interface cannot
// run it as the driver does.
inline bool holdsDriverEscapes(const std::string& statement) { return statement.find('{') != std::string::npos; }

class SqliteFile {
public:
    enum class Access { ReadWrite, ReadOnly };

    explicit SqliteFile(const SqliteFileLocation& location, Access access = Access::ReadWrite);

    sqlite3* handle() const { return database_.get(); }
    // Runs a statement that returns no rows.
    void run(const std::string& sql);
    // The statement compiled; raises for text after its end.
    SqliteStatement prepare(const std::string& sql);
    // Attaches the database file under the schema name.
    void attach(const std::string& path, const std::string& schema);
    // rc when it is SQLITE_OK, SQLITE_ROW or SQLITE_DONE; raises the connection's failure otherwise.
    int check(int rc) const;
    // Ends the open transaction, if any, by a rollback; never raises.
    void rollbackQuietly() noexcept;

private:
    void loadJetExtension();

    ado::sqlite::DatabasePtr database_;
};

}  // namespace vumo
