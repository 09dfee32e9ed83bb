#pragma once
// A connection to one of the test servers (or to a private SQLite file) with a table of the
// test's own, dropped when the object goes.

#include "odbc/environment.h"
#include "test_services.h"

#include <memory>
#include <optional>
#include <string>

namespace odbc::testing {

using tarnwick::testing::Server;

class ScratchTable {
public:
    // Nothing when the server is not running.
    static std::unique_ptr<ScratchTable> make(Server server, const std::string& stem);
    ~ScratchTable();

    Server server() const { return server_; }
    SQLHDBC connection() const { return link_.connection.get(); }
    const std::string& name() const { return name_; }
    // Runs a statement on a statement handle of its own; raises odbc::Error.
    void execute(const std::string& sql) const;
    // Executes a query; the statement is left on its result.
    StatementHandle query(const std::string& sql) const;

private:
    ScratchTable(Server server, Link link, std::string name);

    Server server_;
    Link link_;
    std::string name_;
};

// The connection string of a fresh SQLite file, or of the server's data source.
std::optional<std::string> connectionStringFor(Server server);

// The first column of the query's first row, as text of up to 255 bytes; raises odbc::Error.
std::string firstValue(SQLHDBC connection, const std::string& query);

}  // namespace odbc::testing

#define ODBC_REQUIRE_TABLE(var, server, stem)                                                     \
    auto var##_owner = ::odbc::testing::ScratchTable::make(server, stem);                         \
    if (!var##_owner) {                                                                           \
        if (::tarnwick::testing::inCi())                                                          \
            FAIL() << ::tarnwick::testing::serverName(server) << " test server is not running";   \
        GTEST_SKIP() << ::tarnwick::testing::serverName(server) << " test server is not running"; \
    }                                                                                             \
    ::odbc::testing::ScratchTable& var = *var##_owner
