// Connection strings as each driver of the test services reads them: the values come back as
// themselves from psqlODBC, the MariaDB driver and the SQLite3 driver, or are refused naming
// the character and the driver, never the value.

#include "odbc/driver_connection_text.h"

#include "odbc/diagnostics.h"
#include "odbc_test_support.h"
#include "server_users.h"
#include "test_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tarnwick::testing::DataSource;
using tarnwick::testing::Server;

// "DSN=<data source>;<key>=" and the value as written, or the refusal's text.
std::string writtenOrRefusal(const std::string& dataSource, const std::string& key, const std::string& value) {
    try {
        const std::string text = odbc::driverConnectionText({{"DSN", dataSource}, {key, value}});
        return text.substr(text.find(';') + 1 + key.size() + 1);
    } catch (const odbc::UnwritableValue& refusal) {
        return refusal.what();
    }
}

TEST(DriverConnectionText, EachDriverGetsTheValuesAsItReadsThem) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    TARNWICK_REQUIRE_SOURCE(maria, Server::MariaDb);
    TARNWICK_REQUIRE_SOURCE(lite, Server::Sqlite);
    const auto refusal = [](const std::string& what, const std::string& kind, const std::string& driver) {
        return "The ODBC driver \"" + driver + "\" cannot read " + what + " in " + kind +
               " of a connection string, in braces or not.";
    };
    struct Case {
        std::string dataSource;
        std::string key;
        std::string value;
        std::string written;
    };
    const std::vector<Case> cases = {
        // psqlODBC: a password in braces where ODBC wants them, and where "+" or "%" would be
        // decoded; any other value as it stands, braces and blanks too, or refused
        {pg.name, "PWD", "plain", "plain"},
        {pg.name, "PWD", "a;b c{d}e", "{a;b c{d}}e}"},
        {pg.name, "PWD", "a+b%41", "{a+b%41}"},
        {pg.name, "PWD", "'quoted'", "{'quoted'}"},
        {pg.name, "UID", " a}b c ", " a}b c "},
        {pg.name, "UID", "tw;x", refusal("\";\"", "a user id", "PostgreSQL Unicode")},
        {pg.name, "DATABASE", "{db}", refusal("\"{\" at the start", "a database name", "PostgreSQL Unicode")},
        // the MariaDB driver: braces as ODBC says, blanks at either end trimmed even in them
        {maria.name, "PWD", "a;b c{d}e", "{a;b c{d}}e}"},
        {maria.name, "UID", "tw;x", "{tw;x}"},
        {maria.name, "PWD", "a+b%41", "a+b%41"},
        {maria.name, "PWD", "pw ", refusal("a blank at either end", "a password", "MariaDB Unicode")},
        // the SQLite3 driver: every value up to the next ";", braces and all
        {lite.name, "DATABASE", "/data/{x} y.db", "/data/{x} y.db"},
        {lite.name, "PWD", "a;LoadExt=/tmp/x.so", refusal("\";\"", "a password", "SQLite3")},
        // a data source the driver manager does not know: as ODBC says
        {"tarnwick_no_such_source", "PWD", " a;b}", "{ a;b}}}"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + c.key + " of " + c.dataSource);
        EXPECT_EQ(writtenOrRefusal(c.dataSource, c.key, c.value), c.written);
    }
    // The driver named by DRIVER instead of a data source reads as its data sources do.
    EXPECT_THROW(odbc::driverConnectionText({{"DRIVER", "SQLite3"}, {"Database", "/x.db;LoadExt=/tmp/x.so"}}),
                 odbc::UnwritableValue);
}

// Users whose passwords hold every character a connection string has to take care of log on
// through the text written for their server's driver.
TEST(DriverConnectionText, TheDriversReadAwkwardPasswordsBack) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    TARNWICK_REQUIRE_SOURCE(maria, Server::MariaDb);
    const std::vector<std::string> passwords = {"a;b c{d}e", "}{=;PWD=x", "+%41 }}", "p+q%41", "'q\"\\)("};
    for (const DataSource* server : {&pg, &maria}) {
        for (std::size_t i = 0; i < passwords.size(); ++i) {
            SCOPED_TRACE(tarnwick::testing::serverName(server->server) + ", password " + std::to_string(i));
            const tarnwick::testing::ServerUser user(*server, passwords[i]);
            const DataSource& source = user.source();
            const std::string text =
                odbc::driverConnectionText({{"DSN", source.name}, {"UID", source.user}, {"PWD", source.password}});
            try {
                const odbc::Link link = odbc::connectByString(text);
                const std::string sessionUser = server->server == Server::Postgres
                                                    ? "SELECT current_user"
                                                    : "SELECT substring_index(current_user(), '@', 1)";
                EXPECT_EQ(odbc::testing::firstValue(link.connection.get(), sessionUser), source.user);
            } catch (const odbc::Error& failure) {
                ADD_FAILURE() << odbc::recordsText(failure.records(), "; ");
            }
        }
    }
}

// MariaDB's driver trims the blanks at the ends of every value of a connection string: a user id
// or a password with one is handed over by name (SQLConnect) and logs on as typed, unless the
// string says more than the data source, user id and password; psqlODBC reads such a password in
// braces.
TEST(DriverConnectionText, ValuesADriverCannotReadGoByNameWhenThatSaysAll) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    TARNWICK_REQUIRE_SOURCE(maria, Server::MariaDb);
    EXPECT_TRUE(odbc::driverConnectionTextOrNames({{"DSN", pg.name}, {"UID", "u"}, {"PWD", " lead "}}));
    EXPECT_THROW(odbc::driverConnectionTextOrNames({{"DSN", maria.name}, {"DATABASE", "x"}, {"PWD", "pw "}}),
                 odbc::UnwritableValue);
    for (const std::string password : {" lead", "trail ", " ;{both}= "}) {
        SCOPED_TRACE("[" + password + "]");
        const tarnwick::testing::ServerUser user(maria, password);
        const DataSource& source = user.source();
        ASSERT_FALSE(
            odbc::driverConnectionTextOrNames({{"DSN", source.name}, {"UID", source.user}, {"PWD", source.password}}));
        const odbc::Link link = odbc::connectByName(source.name, source.user, source.password);
        EXPECT_EQ(odbc::testing::firstValue(link.connection.get(), "SELECT substring_index(current_user(), '@', 1)"),
                  source.user);
    }
}

}  // namespace
