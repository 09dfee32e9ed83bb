/*
 * Installs what the layer adds to one SQLite connection: functions first, then a virtual-table
 * module for each kind of outside source. check() turns the first failing result code into an
 * Error, so the steps after it do not run, and those done before it are not undone here.
 */
#include "jet/extension.h"

#include <sqlite3.h>

#include "date_time_range_function.h"
#include "jet/error.h"
#include "sqlite_library.h"
#include "table_modules.h"
#include "vba_functions.h"

namespace jet {
namespace {

void check(sqlite3* db, int rc, const char* what) {
    if (rc != SQLITE_OK) throw Error(std::string("cannot register ") + what + ": " + sqlite3_errmsg(db));
}

}  // namespace

// Compares function addresses: equal versions are not enough, because a second copy of SQLite
// would be handed connections that the first one created.
bool isLinkedSqlite(const void* libversionNumber) {
    return libversionNumber == reinterpret_cast<const void*>(&sqlite3_libversion_number);
}

void registerExtension(sqlite3* db) {
    check(db, registerVbaFunctions(db), "the Jet functions");
    check(db, registerDateTimeRangeFunction(db), "the date-time range function");
    // SQLite keeps the module pointer, so the referenced structure must outlive the connection.
    check(db, sqlite3_create_module_v2(db, "jet_odbc", &odbcTableModule(), nullptr, nullptr), "jet_odbc");
    check(db, sqlite3_create_module_v2(db, "jet_text", &textTableModule(), nullptr, nullptr), "jet_text");
    check(db, registerMemoryTableModule(db, "jet_html", &loadHtmlTable), "jet_html");
    check(db, registerMemoryTableModule(db, "jet_excel", &loadExcelSheet), "jet_excel");
    check(db, registerMemoryTableModule(db, "jet_dbase", &loadDbaseTable), "jet_dbase");
    check(db, sqlite3_create_module_v2(db, "jet_excel_new", &newExcelSheetModule(), nullptr, nullptr), "jet_excel_new");
}

}  // namespace jet
