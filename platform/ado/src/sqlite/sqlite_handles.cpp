#include "ado/sqlite_handles.h"

#include "ado/connection_errors.h"
#include "ado/lock_wait.h"
#include "odbc/sqlite_busy_wait.h"

#include <chrono>
#include <optional>
#include <random>
#include <thread>

namespace ado::sqlite {

extern const int kBusyTimeoutMs = ::odbc::kSqliteBusyTimeoutMs;

int check(int rc, sqlite3* database, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
    std::string message = database ? sqlite3_errmsg(database) : sqlite3_errstr(rc);
    int code = database ? sqlite3_extended_errcode(database) : rc;
    if (database && ::odbc::isLockedResult(code))
        message = ::odbc::lockedFileMessage(message, sqlite3_db_filename(database, "main"), code);
    raiseProviderError(kProviderFailure, kDesktopProviderSource,
                       message.empty() ? std::string(what) + " failed" : message, {}, code);
}

namespace {

using Clock = std::chrono::steady_clock;

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY; }

// A pause of a few milliseconds, different for each thread's tries, so that two connections
// that gave up together do not meet again at their next try.
void pauseBeforeNextTry() {
    thread_local std::minstd_rand random{std::random_device{}()};
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 50)(random)));
}

// Calls tryOnce until it ends otherwise than busy, it may not be tried again, or the time is up;
// from its first busy try on, the thread's lock wait names the connection's file.
template <class Try, class Retryable>
int waitingOutLocks(sqlite3* database, Try tryOnce, Retryable retryable) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    std::optional<FileWait> waiting;
    for (;;) {
        const int rc = tryOnce();
        if (!isBusy(rc) || Clock::now() >= deadline || !retryable()) return rc;
        if (!waiting) waiting.emplace(sqlite3_db_filename(database, "main"));
        pauseBeforeNextTry();
    }
}

}  // namespace

void waitForLocks(sqlite3* database) {
    check(sqlite3_busy_timeout(database, kBusyTryMs), database, "sqlite3_busy_timeout");
}

namespace {

int prepareOnce(sqlite3* database, const char* sql, int size, const char** tail, sqlite3_stmt** raw) {
    return waitingOutLocks(
        database, [&] { return sqlite3_prepare_v2(database, sql, size, raw, tail); }, [] { return true; });
}

// Reads the file's schema again if another connection changed it since this one read it: a
// read of the schema table whose first step finds the schema changed makes SQLite drop its copy
// and read the new one. Locks are waited out as for any read; a read that fails changes nothing.
void refreshSchema(sqlite3* database) {
    sqlite3_stmt* raw = nullptr;
    if (prepareOnce(database, "SELECT 1 FROM sqlite_master", -1, nullptr, &raw) != SQLITE_OK) return;
    const StatementPtr read(raw);
    waitingOutLocks(
        database, [&] { return sqlite3_step(raw); },
        [&] {
            sqlite3_reset(raw);
            return true;
        });
}

}  // namespace

StatementPtr prepareWaiting(sqlite3* database, const char* sql, int size, const char** tail) {
    sqlite3_stmt* raw = nullptr;
    int rc = prepareOnce(database, sql, size, tail, &raw);
    if (rc == SQLITE_ERROR) {
        // A name this connection does not know may belong to a table another connection made.
        // SQLite then reads the schema again before it fails, but when the file is locked at that
        // moment it cannot, and reports the table as missing: compile again on a fresh schema.
        refreshSchema(database);
        rc = prepareOnce(database, sql, size, tail, &raw);
    }
    StatementPtr statement(raw);
    check(rc, database, "sqlite3_prepare_v2");
    return statement;
}

int firstStepWaiting(sqlite3* database, sqlite3_stmt* statement) {
    const int rc = waitingOutLocks(
        database, [&] { return sqlite3_step(statement); },
        [&] {
            if (!sqlite3_stmt_readonly(statement) && !sqlite3_get_autocommit(database) &&
                sqlite3_txn_state(database, nullptr) != SQLITE_TXN_NONE)
                return false;
            sqlite3_reset(statement);
            return true;
        });
    return check(rc, database, "sqlite3_step");
}

void runWaiting(sqlite3* database, const char* sql) {
    StatementPtr statement = prepareWaiting(database, sql, -1, nullptr);
    if (statement) firstStepWaiting(database, statement.get());
}

}  // namespace ado::sqlite
