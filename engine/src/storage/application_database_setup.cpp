#include "zelk/application_database_setup.h"

#include "registry/registry_key.h"
#include "registry/user_folders.h"
#include "storage/schema_scripts.h"
#include "zelk/registry_access.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

namespace zelk {
namespace {

struct SqliteClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using SqliteDatabase = std::unique_ptr<sqlite3, SqliteClose>;

struct DatabaseTemplate {
    const char* file;
    std::string_view (*script)();
};

constexpr DatabaseTemplate kDatabases[] = {
    {kExampleDatabaseFile, ExampleSchemaScript},
    {kApplicationDatabaseFile, ApplicationSchemaScript},
    {kUserFunctionDatabaseFile, UserFunctionSchemaScript},
};

bool desktopDatabaseEngineInstalled() {
    return !ReadRegistryString(registry::kLocalMachine, "SOFTWARE\\CLASSES\\Access.Application\\CurVer", "").empty();
}

bool exists(const std::string& path) {
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

void runScript(const std::string& path, std::string_view script) {
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteDatabase db(handle);
    if (rc != SQLITE_OK) throw SetupError("Cannot create " + path + ": " + sqlite3_errstr(rc));
    char* message = nullptr;
    const std::string text(script);
    rc = sqlite3_exec(db.get(), ("BEGIN;\n" + text + "\nCOMMIT;").c_str(), nullptr, nullptr, &message);
    // The system's own databases are open through ODBC and the desktop provider at once: WAL
    // lets readers and a writer pass each other. The mode stays with the file.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string reason = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw SetupError("Cannot create " + path + ": " + reason);
    }
}

// Builds the database in a new file beside its place and links it into place, so that a
// half-made database never carries the real name and an existing one is never replaced.
void createDatabase(const std::string& path, std::string_view script) {
    std::string partial = path + ".partial-XXXXXX";
    int fd = ::mkstemp(partial.data());  // mode 0600
    if (fd < 0) throw SetupError("Cannot create " + path + ": " + std::strerror(errno));
    ::close(fd);
    try {
        runScript(partial, script);
    } catch (...) {
        ::unlink(partial.c_str());
        throw;
    }
    int placed = ::link(partial.c_str(), path.c_str());
    int error = placed == 0 ? 0 : errno;
    if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP) {
        // A file system without hard links: a plain rename, when nothing took the name meanwhile.
        placed = exists(path) ? -1 : ::rename(partial.c_str(), path.c_str());
        error = placed == 0 ? 0 : (exists(path) ? EEXIST : errno);
    }
    ::unlink(partial.c_str());
    if (error != 0 && error != EEXIST) throw SetupError("Cannot create " + path + ": " + std::strerror(error));
}

}  // namespace

bool SetUpApplicationDatabase(const std::string& rootDir) {
    if (!desktopDatabaseEngineInstalled()) return false;
    std::string root = rootDir;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    registry::ensureOwnFolder(root);
    for (const auto& database : kDatabases) {
        const std::string path = root + "/" + database.file;
        if (exists(path)) continue;
        registry::ensureOwnFolder(folderOf(path));
        createDatabase(path, database.script());
    }
    return true;
}

}  // namespace zelk
