/*
 * Makes SQLite connections wait for a locked file and makes the error clearer when the wait was
 * not enough. Before connecting, the key functions yield a Timeout setting to add, or nothing when
 * the driver is not SQLite's or a timeout is already set. After a failure, namingLockedFile checks
 * the native code and the driver, then rewrites the first record's message with the file's name.
 */
#include "odbc/sqlite_busy_wait.h"

#include "odbc/data_sources.h"
#include "odbc/driver_info.h"
#include "sqltext/connection_string.h"
#include "sqltext/scanner.h"

#include <sqlext.h>

#include <utility>
#include <vector>

namespace odbc {

bool isLockedResult(int sqliteResult) {
    // SQLITE_BUSY and SQLITE_LOCKED, in the low byte of an extended result
    const int primary = sqliteResult & 0xff;
    // An extended code such as 517 is 5 + 2 * 256, so its low byte is 5 and it counts as locked.
    return primary == 5 || primary == 6;
}

std::string lockedFileMessage(std::string_view message, std::string_view file, int sqliteResult) {
    constexpr int kBusySnapshot = 5 | (2 << 8);  // SQLITE_BUSY_SNAPSHOT
    // Tested apart from the other locked results because waiting cannot help here, so the message
    // must not speak of seconds waited.
    if (sqliteResult == kBusySnapshot)
        return std::string(message) + " (the file " + std::string(file) +
               " was written by another connection after this connection's transaction read it: the "
               "transaction cannot wait for it and has to start again)";
    return std::string(message) + " (the file " + std::string(file) + " stayed locked by another connection for the " +
           std::to_string(kSqliteBusyTimeoutMs / 1000) + " seconds waited)";
}

Error namingLockedFile(const Error& failure, SQLHDBC connection) {
    if (failure.records().empty() || !isLockedResult(failure.records().front().nativeError)) return failure;
    std::string file;
    try {
        if (!isSqliteDriverFile(infoText(connection, SQL_DRIVER_NAME))) return failure;
        file = infoText(connection, SQL_DATABASE_NAME);
    } catch (const Error&) {
        // Asking for the driver or file name can itself fail; the caller then gets the first
        // failure, not this one.
        return failure;
    }
    std::vector<DiagnosticRecord> records = failure.records();
    records.front().message = lockedFileMessage(records.front().message, file);
    return Error(failure.call(), failure.returnCode(), std::move(records));
}

std::string sqliteBusyTimeoutKey() { return "Timeout=" + std::to_string(kSqliteBusyTimeoutMs); }

std::optional<std::string> sqliteBusyTimeoutKeys(std::string_view dataSource) {
    if (dataSource.empty() || !isSqliteDriverFile(driverFileOf(dataSource))) return std::nullopt;
    if (!profileString(dataSource, "Timeout", "odbc.ini").empty()) return std::nullopt;
    return sqliteBusyTimeoutKey();
}

std::optional<std::string> sqliteBusyTimeoutKeysOf(std::string_view connectionString) {
    std::string dataSource, driver;
    for (const auto& [key, value] : sqltext::readConnectionPairs(connectionString)) {
        // A timeout written by the caller wins wherever it stands in the string, even after a DSN.
        if (sqltext::equalsAsciiNoCase(key, "Timeout")) return std::nullopt;
        if (sqltext::equalsAsciiNoCase(key, "DSN")) dataSource = value;
        if (sqltext::equalsAsciiNoCase(key, "DRIVER")) driver = value;
    }
    // A data source takes precedence over a driver named beside it, since its own profile may hold
    // a timeout.
    if (!dataSource.empty()) return sqliteBusyTimeoutKeys(dataSource);
    if (driver.empty() || !isSqliteDriverFile(driverFileOfDriver(driver))) return std::nullopt;
    return sqliteBusyTimeoutKey();
}

}  // namespace odbc
