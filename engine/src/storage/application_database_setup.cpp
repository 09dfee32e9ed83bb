#include "zelk/application_database_setup.h"

#include "registry/registry_key.h"
#include "registry/user_folders.h"
#include "storage/schema_scripts.h"
#include "system/file_replacement.h"
#include "zelk/registry_access.h"

#include "automation/engine_error.h"

#include <sqlite3.h>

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

// Builds the database under a staging name beside its place and links it into place, so that
// a half-made database never carries the real name and an existing one is never replaced.
void createDatabase(const std::string& path, std::string_view script) {
    try {
        FileReplacement file(path, 0600);
        file.write({});  // made with its mode before the database engine opens it
        runScript(file.stagedPath(), script);
        file.placeNew();  // false: another program made it meanwhile
    } catch (const automation::EngineError& error) {
        throw SetupError(error.description());
    }
}

// The shipped catalogue, unless the user's own is in place.
void placeSchemaCatalog(const std::string& path) {
    try {
        FileReplacement file(path, 0600);
        file.write(SchemaCatalogText());
        file.placeNew();
    } catch (const automation::EngineError& error) {
        throw SetupError(error.description());
    }
}

}  // namespace

bool SetUpApplicationDatabase(const std::string& rootDir) {
    if (!desktopDatabaseEngineInstalled()) return false;
    std::string root = rootDir;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    registry::ensureOwnFolder(root);
    for (const auto& database : kDatabases) {
        const std::string path = root + "/" + database.file;
        if (PathTaken(path)) continue;
        registry::ensureOwnFolder(folderOf(path));
        createDatabase(path, database.script());
    }
    if (const std::string catalog = root + "/" + kSchemaCatalogFile; !PathTaken(catalog)) placeSchemaCatalog(catalog);
    return true;
}

}  // namespace zelk
