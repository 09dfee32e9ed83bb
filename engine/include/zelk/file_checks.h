#pragma once
// Checks of the paths the engine is given: files, folders and desktop database files.

#include <string>
#include <string_view>

namespace zelk {

// True when path names an existing file that is not hidden (its name does not start with
// "."); folders do not count.
bool FileFound(const std::string& path);

// True when path names an existing folder (or a link to one).
bool FolderFound(const std::string& path);

// A desktop database file: the path holds ".mdb" (any case) or ends in ".db", ".sqlite" or
// ".sqlite3" (a SQLite file serves as an Access database here).
bool IsDesktopDatabaseFile(std::string_view database);

}  // namespace zelk
