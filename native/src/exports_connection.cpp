// Exports of connections: open and close, transactions, driver information and the wait for
// a table's row count.

#include <sqlext.h>

#include <chrono>
#include <thread>

#include "connection_guard.h"
#include "connection_string.h"
#include "driver_info.h"
#include "text_copy.h"
#include "vumo/vumo.h"

using namespace vumo;

namespace {

// Serves both as the pause between two counts and as the amount each round takes off the timeout.
constexpr int32_t kWaitStepMs = 10;

// Gives the slot number, zero or higher, or an error code. Null or unreadable text is turned down
// before any connection is tried.
int32_t openConnection(const char* text) {
    if (text == nullptr) return codeValue(ErrorCode::InvalidConnectionString);
    const std::optional<ConnectionTarget> target = parseConnectionString(text);
    if (!target) return codeValue(ErrorCode::InvalidConnectionString);
    ConnectionTable& table = connectionTable();
    // Lives outside the try block so that the handler can still read what connect stored in it
    // before throwing.
    std::string failure;
    std::unique_ptr<DbConnection> connection;
    try {
        connection = DbConnection::connect(*target, failure);
    } catch (...) {  // any failure is raised again after this
        // A failed open has no slot to keep its message on, so the table keeps it; GetLastErrorMsg
        // reads it back when conn is -1.
        table.setLastOpenFailure(std::move(failure));
        throw;
    }
    // The table takes over ownership here. A negative slot means it had no room for the
    // connection.
    const int32_t slot = table.add(std::move(connection));
    return slot >= 0 ? slot : codeValue(ErrorCode::TooManyConnections);
}

}  // namespace

extern "C" {

int32_t OpenDatabase(const char* connection) {
    return guardExportAs(ErrorCode::SqlError, [&] { return openConnection(connection); });
}

int32_t CloseDatabase(int32_t conn) {
    DbConnection* connection = connectionTable().find(conn);
    if (connection == nullptr) return codeValue(ErrorCode::InvalidHandle);
    return guardExportAs(ErrorCode::SqlError, [&] {
        // a session that is gone gives its slot back even when the driver refuses to disconnect
        if (!connection->disconnect() && !connection->isLost(true)) return codeValue(ErrorCode::SqlError);
        // Reached only after a disconnect that worked or a lost session. Otherwise the slot stays
        // taken, so the caller can still use the handle, for instance to roll back and close
        // again.
        connectionTable().take(conn);
        return 0;
    });
}

// ODBC has no call that begins a transaction: with autocommit off, the next statement starts one,
// which lasts until it is committed or rolled back.
int32_t BeginTrans(int32_t conn) {
    return guardConnectionExport(conn, [](DbConnection& connection) {
        connection.setAutocommit(false);
        return 0;
    });
}

int32_t CommitTrans(int32_t conn) {
    return guardConnectionExport(conn, [](DbConnection& connection) {
        connection.finishTransaction(SQL_COMMIT);
        return 0;
    });
}

int32_t RollbackTrans(int32_t conn) {
    return guardConnectionExport(conn, [](DbConnection& connection) {
        connection.finishTransaction(SQL_ROLLBACK);
        return 0;
    });
}

// Empties the buffer first, so an unknown property gives 0 and an empty text, while a known one
// gives 1 even if its value is empty.
int32_t GetDbProperty(int32_t conn, const char* name, char* buffer, int32_t size) {
    return guardConnectionExport(conn, [&](DbConnection& connection) {
        copyBounded(buffer, "", size);
        const std::optional<std::string> value = infoByName(connection, textOrEmpty(name));
        if (!value) return 0;
        copyBounded(buffer, *value, size);
        return 1;
    });
}

// Returns the full length of the list, not the length copied: 900 characters for a buffer of 256
// still give 900, which tells the caller how much room is needed.
int32_t GetDbKeywords(int32_t conn, char* buffer, int32_t size) {
    return guardConnectionExport(conn, [&](DbConnection& connection) {
        copyBounded(buffer, "", size);
        const std::string keywords = driverKeywords(connection);
        copyBounded(buffer, keywords, size);
        return static_cast<int32_t>(keywords.size());
    });
}

// Gives 1 for every valid handle. The guard's result is dropped on purpose of the call's form, so
// a failure while the text is built shows only as the empty buffer set beforehand.
int32_t DbInfor(int32_t conn, char* buffer, int32_t size) {
    DbConnection* connection = connectionTable().find(conn);
    if (connection == nullptr) return codeValue(ErrorCode::InvalidHandle);
    copyBounded(buffer, "", size);
    guardExport([&] {
        copyBounded(buffer, driverInfoText(*connection, size), size);
        return 0;
    });
    return 1;
}

// Counts the rows until they equal the wanted number. Only the pauses are charged to the timeout,
// so slow counts make the real wait longer. A timeout of 25 allows three counts, at 25, 15 and 5
// remaining; zero or less gives -1 without counting.
int32_t WaitForTableReady(int32_t conn, const char* table, int32_t rows, int32_t timeoutMs) {
    DbConnection* connection = connectionTable().find(conn);
    if (connection == nullptr || table == nullptr) return -1;
    const int32_t result = guardExport([&] {
        for (int64_t remaining = timeoutMs; remaining > 0; remaining -= kWaitStepMs) {
            const int64_t count = connection->countRows(table);
            // The test for a negative count keeps a failed count from matching when the caller
            // passes a negative rows.
            if (count >= 0 && count == rows) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
        }
        return -1;
    });
    // Folds every error code of the guard into -1, so a failure looks the same as a timeout.
    return result == 0 ? 0 : -1;
}

}  // extern "C"
