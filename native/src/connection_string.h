#pragma once
// The connection strings that OpenDatabase takes: a desktop database file by its path, or
// data-source parts "dsn=...;database=...;uid=...;pwd=..." separated by ";" or blanks. A value
// in braces ("}}" inside stands for "}") may hold both.

#include <optional>
#include <string>
#include <string_view>

namespace vumo {

struct ConnectionTarget {
    bool desktopFile = false;  // dataSource then holds the file's path
    std::string dataSource;
    std::string user;
    std::string password;
    // The database the data source's driver connects to instead of the data source's own;
    // empty: the data source's own.
    std::string database{};
};

// A desktop database file: the text holds ".mdb" or ".MDB", or ends in ".db", ".sqlite" or
// ".sqlite3" (any case).
bool isDesktopDatabasePath(std::string_view text);

// The target the text names, or none when it is not a usable connection string. A text made
// of key=value parts names a data source, whatever its values end with.
std::optional<ConnectionTarget> parseConnectionString(std::string_view text);

// The driver connection text that reaches a desktop database file: the file is a SQLite
// database, opened through the SQLite3 ODBC driver, and must exist (as a missing Access file
// is refused, a missing SQLite file is not silently created); results stream. None when the
// path cannot be written into a driver connection text (it holds ";", which would end the
// value).
std::optional<std::string> desktopDriverConnectionText(std::string_view path);

}  // namespace vumo
