#pragma once
// The host that runs a validation query so that its expressions can call the functions kept
// in the user-function database: its own SQLite connection to the application database, with
// the desktop-database functions and external references as on every desktop connection,
// "UserFun.mdb" attached and each of its functions registered (see user_functions.h). One
// host serves one validation; its methods are called in the order StartSession,
// AttachDatabase, RunQuery, DetachDatabase, EndSession, the last two also after a failure.

#include "ado/sqlite_handles.h"

#include <memory>
#include <string>

namespace ado {
class Recordset;
}

namespace zelk {

class UserFunctions;

class UserFunctionHost {
public:
    explicit UserFunctionHost(std::string applicationDatabasePath);
    ~UserFunctionHost();
    UserFunctionHost(const UserFunctionHost&) = delete;
    UserFunctionHost& operator=(const UserFunctionHost&) = delete;

    // Opens the application database.
    void StartSession();
    // Attaches the user-function database and registers its functions. A missing file is
    // refused (it would otherwise be created empty).
    void AttachDatabase(const std::string& path);
    // The rows of one read-only statement as a recordset that refers to no connection; the
    // columns that call a registered function directly carry its result type.
    std::shared_ptr<ado::Recordset> RunQuery(const std::string& statement);
    // Takes the functions off and detaches the database; nothing when none is attached.
    void DetachDatabase();
    // Closes the connection; nothing when none is open.
    void EndSession();

private:
    sqlite3* requireSession(const char* method) const;

    std::string applicationDatabasePath_;
    ado::sqlite::DatabasePtr database_;
    std::unique_ptr<UserFunctions> functions_;
    bool attached_ = false;
};

}  // namespace zelk
