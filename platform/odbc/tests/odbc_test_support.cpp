/*
 * Opens connections to the test servers and gives a test a table name of its own on one of them.
 * ScratchTable::make connects and clears the name but creates no table; the test does that through
 * execute, and the destructor drops it. Failing ODBC calls surface as odbc::Error through check.
 */
#include "odbc_test_support.h"

#include "odbc/diagnostics.h"

#include "test_services.h"

namespace odbc::testing {

std::optional<std::string> connectionStringFor(Server server) {
    // Each call makes a new folder, so two SQLite connection strings never share a database.
    if (server == Server::Sqlite)
        return "DRIVER=SQLite3;Database=" + tarnwick::testing::makeTempFolder("odbc-") + "/test.db";
    auto source = tarnwick::testing::dataSource(server);
    if (!source) return std::nullopt;
    return source->odbcConnectionString();
}

std::string firstValue(SQLHDBC connection, const std::string& query) {
    StatementHandle statement = allocateStatement(connection);
    // SQLExecDirect takes a pointer to non-const characters, hence the copy.
    std::string text = query;
    check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), statement, "SQLExecDirect");
    check(SQLFetch(statement.get()), statement, "SQLFetch");
    char value[256] = {};
    SQLLEN length = 0;
    check(SQLGetData(statement.get(), 1, SQL_C_CHAR, value, sizeof value, &length), statement, "SQLGetData");
    return value;
}

std::unique_ptr<ScratchTable> ScratchTable::make(Server server, const std::string& stem) {
    auto text = connectionStringFor(server);
    if (!text) return nullptr;
    std::string name = tarnwick::testing::uniqueName(stem);
    // The constructor is private, so std::make_unique cannot reach it.
    auto table = std::unique_ptr<ScratchTable>(new ScratchTable(server, connectByString(*text), name));
    try {
        table->execute("DROP TABLE " + name);
    } catch (const Error&) {
        // not there: the usual case
    }
    return table;
}

ScratchTable::ScratchTable(Server server, Link link, std::string name)
    : server_(server), link_(std::move(link)), name_(std::move(name)) {}

// The members outlive this body, so the connection is still open for the DROP. The error is caught
// because one leaving a destructor would end the program.
ScratchTable::~ScratchTable() {
    try {
        execute("DROP TABLE " + name_);
    } catch (const Error&) {
        // the test never made it
    }
}

void ScratchTable::execute(const std::string& sql) const { query(sql); }

StatementHandle ScratchTable::query(const std::string& sql) const {
    StatementHandle statement = allocateStatement(connection());
    std::string text = sql;
    check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), statement, "SQLExecDirect");
    return statement;
}

}  // namespace odbc::testing
