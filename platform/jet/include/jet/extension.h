#pragma once
// The SQLite extension that every desktop-database connection carries: Jet's and VBA's
// functions and the external-table modules (ODBC tables, text files, HTML tables).

#include "jet/extension_path.h"

struct sqlite3;

namespace jet {

// Registers the functions and modules on one open connection (the in-process provider's
// way; the ODBC driver loads the same code from extensionPath() through "LoadExt=").
// Throws jet::Error when SQLite refuses a registration.
void registerExtension(sqlite3* db);

}  // namespace jet
