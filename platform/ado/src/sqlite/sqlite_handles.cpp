#include "ado/sqlite_handles.h"

#include "ado/connection_errors.h"

namespace ado::sqlite {

int check(int rc, sqlite3* database, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
    std::string message = database ? sqlite3_errmsg(database) : sqlite3_errstr(rc);
    int code = database ? sqlite3_extended_errcode(database) : rc;
    raiseProviderError(kProviderFailure, kDesktopProviderSource, message.empty() ? std::string(what) + " failed" : message,
                       {}, code);
}

}  // namespace ado::sqlite
