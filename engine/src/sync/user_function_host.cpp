/*
 * Runs one reading statement on a private SQLite connection, with a second database attached whose
 * stored functions the statement may call. The connection opened by StartSession is what the other
 * steps work on; the registered functions hold on to it and are always let go before it closes.
 * RunQuery has the desktop resolver turn the statement into SQLite's SQL, prepares it and reads
 * its rows into a recordset. Desktop and SQLite failures are raised as errors, as are missing
 * files and calls made before the session starts.
 */
#include "sync/user_function_host.h"

#include "ado/connection_errors.h"
#include "ado/sqlite_statement_rows.h"
#include "jet/error.h"
#include "jet/extension.h"
#include "jet/statement_resolver.h"
#include "sync/user_functions.h"
#include "zelk/engine_errors.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace zelk {
namespace {

// The name under which the user-function database is attached; function expressions may
// name its tables with it.
constexpr const char* kUserFunctionSchema = "userfun";

[[noreturn]] void raiseDesktopError(const jet::Error& error) {
    ado::raiseProviderError(ado::kProviderFailure, ado::kDesktopProviderSource, error.what());
}

void run(sqlite3* database, const char* sql) {
    ado::sqlite::check(sqlite3_exec(database, sql, nullptr, nullptr, nullptr), database, sql);
}

// Decides whether anything follows the first statement. "SELECT 1; ;" leaves only blanks and a
// semicolon and passes, while "SELECT 1; SELECT 2" does not. The cast is needed because isspace is
// undefined for negative values.
bool isBlank(const char* from, const char* to) {
    return std::all_of(from, to, [](char c) { return std::isspace(static_cast<unsigned char>(c)) || c == ';'; });
}

}  // namespace

UserFunctionHost::UserFunctionHost(std::string applicationDatabasePath)
    : applicationDatabasePath_(std::move(applicationDatabasePath)) {}

UserFunctionHost::~UserFunctionHost() {
    // An exception leaving a destructor would end the process, so a failed detach is swallowed and
    // the connection is still closed.
    try {
        DetachDatabase();
    } catch (...) {
        // a destructor: a database left attached goes with the session
    }
    EndSession();
}

sqlite3* UserFunctionHost::requireSession(const char* method) const {
    if (!database_) RaiseTextError(std::string("UserFunctionHost.") + method + " before StartSession.");
    return database_.get();
}

void UserFunctionHost::StartSession() {
    if (database_) return;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(applicationDatabasePath_, ignored))
        RaiseTextError("Cannot find the application database " + applicationDatabasePath_ + ".");
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(applicationDatabasePath_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the check, because SQLite usually hands back a handle even when opening fails,
    // and that handle must be closed too.
    ado::sqlite::DatabasePtr database(raw);
    ado::sqlite::check(rc, database.get(), "sqlite3_open_v2");
    ado::sqlite::check(sqlite3_busy_timeout(database.get(), ado::sqlite::kBusyTimeoutMs), database.get(),
                       "sqlite3_busy_timeout");
    try {
        jet::registerExtension(database.get());
    } catch (const jet::Error& error) {
        raiseDesktopError(error);
    }
    // Set only once every step has succeeded, so after a failure the session counts as not started
    // and can be started again.
    database_ = std::move(database);
}

void UserFunctionHost::AttachDatabase(const std::string& path) {
    sqlite3* database = requireSession("AttachDatabase");
    // The schema name can be in use only once per connection, so an earlier database has to go
    // first.
    if (attached_) DetachDatabase();
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored))
        RaiseTextError("Cannot find the user-function database " + path + ".");
    sqlite3_stmt* raw = nullptr;
    // The path is bound as a parameter, so quotes in it need no escaping.
    const std::string attach = std::string("ATTACH DATABASE ? AS ") + kUserFunctionSchema;
    ado::sqlite::check(sqlite3_prepare_v2(database, attach.c_str(), -1, &raw, nullptr), database, "sqlite3_prepare_v2");
    ado::sqlite::StatementPtr statement(raw);
    ado::sqlite::check(sqlite3_bind_text(statement.get(), 1, path.c_str(), -1, SQLITE_TRANSIENT), database,
                       "sqlite3_bind_text");
    ado::sqlite::check(sqlite3_step(statement.get()), database, "ATTACH DATABASE");
    statement.reset();
    // Set before the definitions are read: if that fails, DetachDatabase still knows that there is
    // a database to detach.
    attached_ = true;
    functions_ =
        std::make_unique<UserFunctions>(database, UserFunctions::ReadDefinitions(database, kUserFunctionSchema));
}

std::shared_ptr<ado::Recordset> UserFunctionHost::RunQuery(const std::string& statement) {
    sqlite3* database = requireSession("RunQuery");
    jet::ResolvedStatement resolved;
    try {
        resolved = jet::resolveStatement(database, statement);
    } catch (const jet::Error& error) {
        raiseDesktopError(error);
    }
    const std::string& sql = resolved.sql;
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    ado::sqlite::check(sqlite3_prepare_v2(database, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail), database,
                       "sqlite3_prepare_v2");
    ado::sqlite::StatementPtr prepared(raw);
    // Blank text prepares without an error but yields no statement, so the null test comes first
    // and protects the read-only test.
    if (!prepared || (tail && !isBlank(tail, sql.c_str() + sql.size())) || !sqlite3_stmt_readonly(prepared.get()))
        RaiseTextError("The user-function host runs one statement that reads rows.");
    std::vector<std::string> declaredTypes;
    for (int i = 0; i < sqlite3_column_count(prepared.get()); ++i)
        declaredTypes.push_back(functions_ ? functions_->DeclaredTypeOfColumn(sqlite3_column_name(prepared.get(), i))
                                           : std::string());
    auto rows = ado::readStatementRows(database, prepared.get(), declaredTypes);
    prepared.reset();
    resolved.guard.release();
    return rows;
}

void UserFunctionHost::DetachDatabase() {
    functions_.reset();
    if (!attached_ || !database_) return;
    // Cleared before the statement runs, so a failed DETACH is not tried again by the destructor.
    attached_ = false;
    run(database_.get(), (std::string("DETACH DATABASE ") + kUserFunctionSchema).c_str());
}

void UserFunctionHost::EndSession() {
    // The functions were built on the raw connection pointer, so they go before the connection
    // closes.
    functions_.reset();
    attached_ = false;
    database_.reset();
}

}  // namespace zelk
