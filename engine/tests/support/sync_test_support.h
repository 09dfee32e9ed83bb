#pragma once
// The synchronisation's tests run each statement on every engine a side can be on: a SQLite
// file alias ("lite"), the SQLite data source of the test services ("sqlite"), PostgreSQL
// ("pg") and MariaDB ("maria"); the classification tables live in the application database.

#include "routing_test_support.h"

#include "automation/engine_error.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelk::test_support {

struct SideEngine {
    std::string alias;
    ado::Connection* server;  // a connection of its own to the alias's database
};

// The error the call raises; none when it raises none.
std::optional<automation::EngineError> raisedError(const std::function<void()>& call);

// The rows as rowTexts gives them, in sorted order (for results whose order no statement fixes).
Rows sortedRows(ado::Recordset& recordset);

class SyncFixture : public RoutingFixture {
protected:
    using RoutingFixture::RoutingFixture;

    // Registers "sqlite" (the test services' SQLite data source) beside "pg" and "maria".
    void addSqliteDsnAlias(const DataSource& sqlite);
    // lite, sqlite, pg and maria (those registered).
    std::vector<SideEngine> engines() const;

    // Runs SQL on the application database's own connection.
    void runOnAppDb(const std::vector<std::string>& statements);
    Rows appDbRows(const std::string& query);
    // Drops the classification tables of the application database that exist.
    void dropClassTables();

    // (id integer key, name varchar(60), amount numeric(12,2), day date) on the server, with
    // rows of ids 1..count: non-ASCII text, quotes, a colon, braces, nulls in every third row.
    std::string fillRowsTable(ado::Connection& server, const std::string& stem, int count);
    // The same table without rows.
    std::string emptyRowsTable(ado::Connection& server, const std::string& stem);
    // The rows of such a table ordered by id, values in one form whatever the engine: numbers
    // with two decimals, dates as yyyy-mm-dd.
    static Rows comparableRows(ado::Connection& server, const std::string& table);
};

}  // namespace zelk::test_support

// In a SyncFixture test: all four engines (the test ends as TARNWICK_REQUIRE_SOURCE ends it).
#define TARNWICK_REQUIRE_SYNC_ENGINES()                                   \
    TARNWICK_REQUIRE_SERVER_ALIASES();                                    \
    TARNWICK_REQUIRE_SOURCE(sqlite, ::tarnwick::testing::Server::Sqlite); \
    addSqliteDsnAlias(sqlite)
