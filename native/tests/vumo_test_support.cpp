#include "vumo_test_support.h"

#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <fstream>

#include "connection_table.h"
#include "odbc_diagnostics.h"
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
    std::ofstream(path).flush();
    return path;
}

std::string connectionStringFor(const tarnwick::testing::DataSource& source) {
    if (source.server == Server::Sqlite) return freshSqliteFile();
    return source.nativeConnectionString();
}

std::string uniqueTableName(const std::string& stem) { return "vumo_" + stem + "_" + std::to_string(::getpid()); }

::testing::AssertionResult executeSql(int32_t conn, const std::string& sql) {
    DbConnection* connection = connectionTable().find(conn);
    if (connection == nullptr) return ::testing::AssertionFailure() << "channel " << conn << " is not open";
    SQLHANDLE statement = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection->handle(), &statement)))
        return ::testing::AssertionFailure() << "no statement handle";
    StatementHandle owner(statement);
    std::string text = sql;
    const SQLRETURN rc = SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << sql << ": "
                                         << driverMessage({connection->environment(), connection->handle(), statement});
}

::testing::AssertionResult createScratchTable(int32_t conn, const std::string& table) {
    executeSql(conn, "DROP TABLE " + table);
    return executeSql(conn, "CREATE TABLE " + table + " (id INTEGER)");
}

OpenChannel::OpenChannel(const std::string& connectionString) : handle_(OpenDatabase(connectionString.c_str())) {}

OpenChannel::~OpenChannel() {
    if (handle_ < 0) return;
    if (CloseDatabase(handle_) != 0) {
        RollbackTrans(handle_);
        CloseDatabase(handle_);
    }
}

}  // namespace vumo::testing
