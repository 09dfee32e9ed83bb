#pragma once
// The engine's one connection to the application database "Zelk.mdb" of the program folder,
// opened through the desktop-database provider after the set-up has put the system's
// databases in place.

#include <memory>
#include <string>

namespace ado {
class Connection;
}

namespace zelk {

// Where the application database and the user-function database lie; set as the opening
// goes (the user-function path before the file check, the application path only once the
// connection is open).
struct ApplicationDatabasePaths {
    std::string userFunDbPath;
    std::string appDbPath;
};

// rootDir is the program folder, ending with "/". Sets the databases up, rewrites
// "zelk_path.txt" with the folder, checks that "Zelk.mdb" is there and opens it. Every failure
// is engine message 65: the three lines that tell the user what to check, and a fourth that
// names the file and what went wrong.
std::shared_ptr<ado::Connection> OpenApplicationDatabase(const std::string& rootDir, ApplicationDatabasePaths& paths);

}  // namespace zelk
