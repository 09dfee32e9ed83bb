#pragma once
// The engine with aliases of every kind on the test services, and tables to route statements
// to: a SQLite file ("lite"), PostgreSQL ("pg"), MariaDB ("maria") and a folder of text files
// ("txt", holding regions.txt: code 1 North, 2 South, 4 West).

#include "alias_test_support.h"
#include "engine_test_support.h"
#include "public/text_box.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelk::test_support {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

// The engine of a fresh program folder with the aliases "lite" and "txt": each test's own, or
// one that the tests of a suite share (made in its SetUpTestSuite) where making it for every
// test would cost more than the tests themselves.
struct RoutingSetUp {
    RoutingSetUp();
    EngineFixture fixture;
    std::shared_ptr<Tarnwick> engine;
    std::string liteFile;
    std::string textFolder;
    std::shared_ptr<ado::Connection> liteServer;
};

class RoutingFixture : public ::testing::Test {
protected:
    RoutingFixture();
    explicit RoutingFixture(std::shared_ptr<RoutingSetUp> shared);
    ~RoutingFixture() override;

    // Registers "pg" and "maria" and opens connections of their own to both servers.
    void addServerAliases(const DataSource& pg, const DataSource& maria);
    // (id, name, amount, day) with four rows, one of them holding nulls, on the server;
    // dropped again at the end of the test. Returns the table's name, the same on every server
    // of one test.
    std::string fillSampleTable(ado::Connection& server, const std::string& alias);
    // A table made on the server for this test (dropped at its end).
    void createTable(ado::Connection& server, const std::string& alias, const std::string& name,
                     const std::string& definition, const std::vector<std::string>& rows);
    // The rows of the query, read on the server's own connection.
    static Rows sourceRows(ado::Connection& server, const std::string& query);

    // The progress lines written so far, one item each.
    std::vector<std::string> progressLines() const;

    std::shared_ptr<RoutingSetUp> setUp_;
    std::shared_ptr<Tarnwick> engine_;
    std::shared_ptr<TextBox> progress_ = std::make_shared<TextBox>();
    std::string liteFile_;
    std::string textFolder_;
    std::shared_ptr<ado::Connection> liteServer_;
    std::shared_ptr<ado::Connection> pgServer_;
    std::shared_ptr<ado::Connection> mariaServer_;
    // The test services' SQLite data source, for the tests that register it.
    std::shared_ptr<ado::Connection> sqliteServer_;
    // Connections a test opens itself, kept until the tables made through them are dropped.
    std::vector<std::shared_ptr<ado::Connection>> otherServers_;

private:
    struct Made {
        ado::Connection* server;
        std::string table;
    };
    std::vector<Made> made_;
    const std::string sampleName_ = uniqueName("tw_sample");
};

}  // namespace zelk::test_support

// In a RoutingFixture test: both servers (or the test ends as TARNWICK_REQUIRE_SOURCE ends it)
// and their aliases "pg" and "maria".
#define TARNWICK_REQUIRE_SERVER_ALIASES()                                 \
    TARNWICK_REQUIRE_SOURCE(pg, ::tarnwick::testing::Server::Postgres);   \
    TARNWICK_REQUIRE_SOURCE(maria, ::tarnwick::testing::Server::MariaDb); \
    addServerAliases(pg, maria)
