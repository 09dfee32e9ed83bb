#pragma once
// The database servers and data sources that scripts/test.sh starts for a test run.
// A test that needs a server calls one of the Require... macros: in CI (CI=true) a missing
// server fails the test; elsewhere the test is skipped with a visible message.

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarnwick::testing {

enum class Server { Sqlite, Postgres, MariaDb };

struct DataSource {
    Server server;
    std::string name;  // ODBC data-source name
    std::string user;
    std::string password;

    // "dsn=...;uid=...;pwd=..." as the native library's OpenDatabase takes it
    std::string nativeConnectionString() const;
    // "DSN=...;UID=...;PWD=..." as an ODBC driver connection string
    std::string odbcConnectionString() const;
};

std::optional<DataSource> dataSource(Server server);

// The PostgreSQL server again, through a data source that sets UseDeclareFetch=0: psqlODBC
// then reads each result whole. None when PostgreSQL is not running.
std::optional<DataSource> postgresReadingWhole();

// A second PostgreSQL server of the run, for the tests that stop a server: tests that run
// beside them never use it. None when it is not running.
std::optional<DataSource> sparePostgres();
// A second MariaDB server of the run, for the tests that stop or restart a server, as
// sparePostgres. None when it is not running.
std::optional<DataSource> spareMariaDb();
// Holds the spare server of that kind for one test: the tests of the run that stop it (in any
// test process) take turns, each waiting here until the one before has let it go.
class SpareServerLease {
public:
    explicit SpareServerLease(Server server = Server::Postgres);
    ~SpareServerLease();
    SpareServerLease(const SpareServerLease&) = delete;
    SpareServerLease& operator=(const SpareServerLease&) = delete;

private:
    int lockFile_ = -1;
};
// Stops the spare server (fast shutdown, its sessions ended) or starts it again, waiting for
// either; false when that fails.
bool stopSparePostgres();
// Stops the spare server at once, as a server that fails goes (pg_ctl stop -m immediate): its
// sessions learn nothing until they next speak to it. False when that fails.
bool crashSparePostgres();
bool startSparePostgres();
// The same for the spare MariaDB server (crash: killed at once, as a failing server goes).
bool stopSpareMariaDb();
bool crashSpareMariaDb();
bool startSpareMariaDb();
std::string serverName(Server server);
std::string testDir();     // the run's private temporary folder
std::string sqliteFile();  // the file behind the SQLite data source
bool inCi();

// The bytes of a file; "" when it cannot be read.
std::string fileContents(const std::string& path);

// What a shell command (another program of the test) wrote to its output, once it ended; ""
// when it could not start.
std::string commandOutput(const std::string& command);

// A fresh folder below testDir() (or the system temporary folder) for one test.
std::string makeTempFolder(const std::string& prefix);

// stem + "_" + the process id + "_" + a number this process never gave before: a name for a
// table (or other object on a server) that no other test shares, whether it runs beside it in
// another process or before or after it in the same one.
std::string uniqueName(const std::string& stem);

}  // namespace tarnwick::testing

// Yields the data source that lookup gives, or ends the test (failure in CI, skip elsewhere).
#define TARNWICK_REQUIRE_SOURCE_FROM(var, lookup, name)                                                               \
    auto var##_opt = lookup;                                                                                          \
    if (!var##_opt) {                                                                                                 \
        if (::tarnwick::testing::inCi()) FAIL() << name << " test server is not running (scripts/test.sh starts it)"; \
        GTEST_SKIP() << name << " test server is not running; run scripts/test.sh";                                   \
    }                                                                                                                 \
    const ::tarnwick::testing::DataSource& var = *var##_opt

#define TARNWICK_REQUIRE_SOURCE(var, server) \
    TARNWICK_REQUIRE_SOURCE_FROM(var, ::tarnwick::testing::dataSource(server), ::tarnwick::testing::serverName(server))

#define TARNWICK_REQUIRE_SPARE_POSTGRES(var)                 \
    const ::tarnwick::testing::SpareServerLease var##_lease; \
    TARNWICK_REQUIRE_SOURCE_FROM(var, ::tarnwick::testing::sparePostgres(), "Spare PostgreSQL")

#define TARNWICK_REQUIRE_SPARE_MARIADB(var)                                                        \
    const ::tarnwick::testing::SpareServerLease var##_lease(::tarnwick::testing::Server::MariaDb); \
    TARNWICK_REQUIRE_SOURCE_FROM(var, ::tarnwick::testing::spareMariaDb(), "Spare MariaDB")
