// The program's wait for a locked SQLite file, added to a connection of the SQLite3 driver
// however the connection string names the driver, on the test services' odbc.ini.

#include "odbc/sqlite_busy_wait.h"
#include "odbc/data_sources.h"
#include "odbc_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using tarnwick::testing::Server;

TEST(SqliteBusyWait, EveryConnectionOfTheSqliteDriverWaitsAsLongAsTheProgram) {
    TARNWICK_REQUIRE_SOURCE(lite, Server::Sqlite);
    const std::string driverFile = odbc::profileString("SQLite3", "Driver", "odbcinst.ini");
    ASSERT_FALSE(driverFile.empty());
    const std::optional<std::string> wait = odbc::sqliteBusyTimeoutKey();
    struct Case {
        std::string connectionString;
        std::optional<std::string> keys;
    };
    const Case cases[] = {
        {"DSN=" + lite.name, wait},
        {"DRIVER=SQLite3;Database=/data/lab.db", wait},
        {"driver={sqlite3};Database=/data/lab.db", wait},
        {"DRIVER=" + driverFile + ";Database=/data/lab.db", wait},
        // a wait of its own is kept
        {"DRIVER=SQLite3;Database=/data/lab.db;Timeout=200", std::nullopt},
        {"DSN=" + lite.name + ";timeout=200", std::nullopt},
        // other drivers have no such key
        {"DRIVER=PostgreSQL Unicode;Servername=127.0.0.1", std::nullopt},
        {"DRIVER=/no/such/driver.so", std::nullopt},
        {"Database=/data/lab.db", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(odbc::sqliteBusyTimeoutKeysOf(c.connectionString), c.keys) << c.connectionString;
}

}  // namespace
