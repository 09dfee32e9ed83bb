/*
 * Gives the tests their databases, channels and query results. Connection strings come from the
 * data sources, with a new file for SQLite, and OpenChannel holds a channel open for its own
 * lifetime. Statements that prepare tables go straight to ODBC on the channel's connection, while
 * queries run through the library's exported calls, from MakeSQL to FreeSQL, and are gathered into
 * plain values. Both need a channel that is already open.
 */
#include "vumo_test_support.h"

#include <sql.h>
#include <sqlext.h>

#include <fstream>

#include "connection_table.h"
#include "odbc/diagnostics.h"
#include "odbc/handle.h"
#include "vumo/vumo.h"

namespace vumo::testing {

std::vector<DriverCase> allDrivers() {
    return {
        {Server::Sqlite, "SQLite", true, nullptr, "\""},
        {Server::Postgres, "PostgreSQL", false, "password authentication failed", "\""},
        {Server::MariaDb, "MariaDB", false, "Access denied", "`"},
    };
}

void PrintTo(const DriverCase& driver, std::ostream* out) { *out << driver.name; }

std::string driverCaseName(const ::testing::TestParamInfo<DriverCase>& info) { return info.param.name; }

std::string freshSqliteFile() {
    const std::string path = tarnwick::testing::makeTempFolder("vumo-") + "/test.sqlite";
    // Opening the stream creates the file, and the temporary closes it at the end of the
    // statement. SQLite takes a file of zero length as an empty database.
    std::ofstream(path).flush();
    return path;
}

std::string connectionStringFor(const tarnwick::testing::DataSource& source) {
    // Every call for SQLite makes another file, so two channels opened through this function get
    // separate databases.
    if (source.server == Server::Sqlite) return freshSqliteFile();
    return source.nativeConnectionString();
}

void useFreshResultFolder() {
    PassSetting("TempDir", (tarnwick::testing::makeTempFolder("vumo-results-") + "/").c_str());
}

std::string uniqueTableName(const std::string& stem) { return tarnwick::testing::uniqueName("vumo_" + stem); }

::testing::AssertionResult executeSql(int32_t conn, const std::string& sql) {
    DbConnection* connection = connectionTable().find(conn);
    if (connection == nullptr) return ::testing::AssertionFailure() << "channel " << conn << " is not open";
    try {
        const odbc::StatementHandle statement = odbc::allocateStatement(connection->handle());
        // SQLExecDirect takes a pointer to non-const text, hence the copy; SQL_NTS tells it to
        // read up to the terminating null.
        std::string text = sql;
        odbc::check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), statement,
                    "SQLExecDirect");
        return ::testing::AssertionSuccess();
    } catch (const odbc::Error& failure) {
        return ::testing::AssertionFailure() << sql << ": " << failure.firstMessage();
    }
}

::testing::AssertionResult createScratchTable(int32_t conn, const std::string& table) {
    // The result is dropped on purpose: the DROP fails when no such table exists, and the CREATE
    // below reports what matters.
    executeSql(conn, "DROP TABLE " + table);
    return executeSql(conn, "CREATE TABLE " + table + " (id INTEGER)");
}

std::vector<FetchedResult> runQuery(int32_t conn, const std::string& sql) {
    std::vector<FetchedResult> results;
    const int32_t stmt = MakeSQL(conn, sql.c_str());
    // A failure to prepare or execute comes back as a single entry with the negative code, so
    // callers find it in the list instead of an empty one.
    if (stmt < 0) return {FetchedResult{stmt, {}, -2, {}}};
    const int32_t executed = Execute(conn, stmt, -1);
    if (executed < 0) {
        FreeSQL(conn, stmt);
        return {FetchedResult{executed, {}, -2, {}}};
    }
    for (;;) {
        FetchedResult result;
        char path[VUMO_RESULT_PATH_SIZE];
        result.code = NextResult(conn, stmt, path, &result.rows);
        // Zero ends the loop without an entry; a negative code is kept as the last entry, after
        // the results already gathered.
        if (result.code <= 0) {
            if (result.code < 0) results.push_back(result);
            break;
        }
        result.path = path;
        const int32_t columns = HasResult(conn, stmt);
        // Rows are read only for a result with code 1 and a non-empty path; other results are kept
        // with their code and no values.
        while (result.code == 1 && !result.path.empty()) {
            const int32_t fetched = NextRecord(conn, stmt);
            if (fetched <= 0) break;
            auto& row = result.values.emplace_back();
            for (int32_t column = 1; column <= columns; ++column) {
                std::vector<char> text(4096);
                const int32_t found =
                    GetFieldByIndex(conn, stmt, column, text.data(), static_cast<int32_t>(text.size()));
                // A negative return becomes visible text, such as "<error -3>" for -3, so a
                // comparison shows it; zero becomes none, and a positive one the text up to its
                // first null.
                if (found < 0)
                    row.emplace_back("<error " + std::to_string(found) + ">");
                else if (found == 0)
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(std::string(text.data()));
            }
        }
        results.push_back(result);
    }
    FreeSQL(conn, stmt);
    return results;
}

std::vector<std::vector<std::optional<std::string>>> queryValues(int32_t conn, const std::string& sql) {
    const auto results = runQuery(conn, sql);
    // Only the first result is used. No result at all gives an empty list, while a code other than
    // 1 marks the test as failed but lets it go on.
    if (results.empty()) return {};
    EXPECT_EQ(results.front().code, 1) << sql << ": " << lastSqlError(conn);
    return results.front().values;
}

std::string lastSqlError(int32_t conn, int32_t stmt) {
    char text[512];
    char* buffer = text;
    GetLastErrorMsg(conn, stmt, -5, &buffer, sizeof text);
    return text;
}

// A failed open leaves a negative handle and throws nothing, so a test has to check handle()
// before using the channel.
OpenChannel::OpenChannel(const std::string& connectionString) : handle_(OpenDatabase(connectionString.c_str())) {}

OpenChannel::~OpenChannel() {
    if (handle_ < 0) return;
    // When the first close is refused, the transaction is rolled back and the close tried once
    // more.
    if (CloseDatabase(handle_) != 0) {
        RollbackTrans(handle_);
        CloseDatabase(handle_);
    }
}

}  // namespace vumo::testing
