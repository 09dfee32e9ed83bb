#pragma once
// Puts the system's own databases into the program folder: the application database
// "Zelk.mdb", the user-function database "UserFun.mdb" and the example database
// "DataExample/mdb/Lab.mdb", each a SQLite database created from its schema script when it
// is missing, and the schema catalogue "GetS.bin" of the database windows' object groups,
// written when it is missing. Files that exist are never touched.

#include <stdexcept>
#include <string>

namespace zelk {

inline constexpr const char* kApplicationDatabaseFile = "Zelk.mdb";
inline constexpr const char* kUserFunctionDatabaseFile = "UserFun.mdb";
inline constexpr const char* kExampleDatabaseFile = "DataExample/mdb/Lab.mdb";
inline constexpr const char* kSchemaCatalogFile = "GetS.bin";

// A database of the set-up that could not be created.
class SetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// rootDir is the program folder (with or without a trailing "/"). Creates the folder when
// it is missing. True when the desktop-database engine is installed (always, here) and the
// databases are in place. A folder that is read-only or another user's raises
// registry::FolderError; a database that cannot be created raises SetupError.
bool SetUpApplicationDatabase(const std::string& rootDir);

}  // namespace zelk
