#include "storage/application_database_connection.h"

#include "ado/connection.h"
#include "aliases/alias_connection_strings.h"
#include "zelk/application_database_setup.h"
#include "zelk/engine_errors.h"
#include "zelk/file_checks.h"
#include "zelk/workspace_file.h"

#include <filesystem>

namespace zelk {
namespace {

constexpr const char* kPathFile = "zelk_path.txt";

// What the user reads: the three lines of the system's message and the file with the cause.
[[noreturn]] void raiseCannotOpen(const std::string& database, const std::string& cause) {
    RaiseEngineError(65,
                     "Cannot open Tarnwick's application database.\r\n"
                     "Check that file Zelk.MDB is installed in the directory for Tarnwick.\r\n"
                     "Make sure that Micorsoft Access (98 or later version) is installed on your machine.\r\n" +
                         database + ": " + cause);
}

void writePathFile(const std::string& rootDir) {
    std::string errorText;
    // Written beside and renamed into place, so that two programs opening at once never
    // leave a file with both their lines in it.
    WriteBytesFile(rootDir + "\r\n", rootDir + kPathFile, errorText);
    if (!errorText.empty()) RaiseTextError(errorText);
}

}  // namespace

std::shared_ptr<ado::Connection> OpenApplicationDatabase(const std::string& rootDir, ApplicationDatabasePaths& paths) {
    const std::string database = rootDir + kApplicationDatabaseFile;
    try {
        if (!SetUpApplicationDatabase(rootDir)) RaiseTextError("the desktop-database engine is not installed");
        writePathFile(rootDir);
        paths.userFunDbPath = rootDir + kUserFunctionDatabaseFile;
        if (!FileFound(database))
            RaiseTextError(std::filesystem::exists(database) ? "it is not a file" : "the file does not exist");
        auto connection = ado::Connection::create();
        connection->open(AccessConnectionString(database));
        paths.appDbPath = database;
        return connection;
    } catch (...) {  // any failure is raised again after this
        raiseCannotOpen(database, CurrentErrorDescription());
    }
}

}  // namespace zelk
