// Entry point of the loadable extension file "tarnwickjet.so"; SQLite derives its name
// from the file name. The code it registers lives in libtarnwick_jet, which calls the
// system's SQLite library directly: the host must use that same library (the SQLite3
// ODBC driver and the sqlite3 shell do).

#include <sqlite3ext.h>

#include <exception>

#include "jet/extension.h"
#include "sqlite_library.h"

extern "C" __attribute__((visibility("default"))) int sqlite3_tarnwickjet_init(sqlite3* db, char** errorMessage,
                                                                               const sqlite3_api_routines* api) {
    if (!jet::isLinkedSqlite(reinterpret_cast<const void*>(api->libversion_number))) {
        *errorMessage = api->mprintf("%s", "the Tarnwick extension needs the system's shared SQLite library");
        return SQLITE_ERROR;
    }
    try {
        jet::registerExtension(db);
        return SQLITE_OK;
    } catch (const std::exception& e) {
        *errorMessage = api->mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
}
