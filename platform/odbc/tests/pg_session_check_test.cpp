// A session of PostgreSQL's client library passes the check of an ODBC connection only where it
// reaches the connection's database of the connection's running server as its user: another
// database, another user, or another server that answers to the same names (the spare server,
// made from a copy of the first one's files) is told apart, and an ODBC connection to a data
// source that is no PostgreSQL one cannot be asked.

#ifdef TARNWICK_WITH_LIBPQ

#include "odbc/pg_session_check.h"
#include "odbc/diagnostics.h"
#include "odbc/environment.h"
#include "odbc/pg_client.h"
#include "odbc_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using tarnwick::testing::DataSource;
using tarnwick::testing::Server;

void execute(SQLHDBC connection, const std::string& sql) {
    const odbc::StatementHandle statement = odbc::allocateStatement(connection);
    odbc::check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS),
                statement, "SQLExecDirect");
}

// A login role of the test's own on the server, dropped when the object goes.
class ScratchRole {
public:
    ScratchRole(SQLHDBC admin, std::string name, std::string password)
        : admin_(admin), name_(std::move(name)), password_(std::move(password)) {
        execute(admin_, "CREATE ROLE " + name_ + " LOGIN PASSWORD '" + password_ + "'");
    }
    ~ScratchRole() {
        try {
            execute(admin_, "DROP ROLE " + name_);
        } catch (const odbc::Error&) {  // a role left behind dies with the test servers
        }
    }
    ScratchRole(const ScratchRole&) = delete;
    ScratchRole& operator=(const ScratchRole&) = delete;

    const std::string& name() const { return name_; }
    const std::string& password() const { return password_; }

private:
    SQLHDBC admin_;
    std::string name_;
    std::string password_;
};

TEST(PgSessionCheckTest, OnlyASessionOfTheSameDatabaseServerAndUserPasses) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    const char* otherDatabase = std::getenv("TARNWICK_TEST_OTHER_DATABASE");
    ASSERT_NE(otherDatabase, nullptr) << "the test servers hold a second database";
    const odbc::Link link = odbc::connectByString(pg.odbcConnectionString());
    const ScratchRole role(link.connection.get(), tarnwick::testing::uniqueName("check_role"), "check-role-test");

    const odbc::pg::SessionCheck check(link.connection.get());
    struct Case {
        const char* what;
        std::string database;
        std::string user;
        std::string password;
        bool passes;
    };
    const Case cases[] = {
        {"the data source's own database and user", "", pg.user, pg.password, true},
        {"another database", otherDatabase, pg.user, pg.password, false},
        {"another user", "", role.name(), role.password(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const odbc::pg::Session session = odbc::pg::logOnAs(pg.name, c.database, c.user, c.password);
        ASSERT_TRUE(session) << "the client library logs on";
        EXPECT_EQ(check.reachedBy(session.get()), c.passes);
    }
}

TEST(PgSessionCheckTest, AnotherServerOfTheSameNamesDoesNotPass) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    const odbc::Link sparesLink = odbc::connectByString(spare.odbcConnectionString());
    const odbc::pg::SessionCheck check(sparesLink.connection.get());
    const odbc::pg::Session onSpare = odbc::pg::logOnAs(spare.name, "", spare.user, spare.password);
    const odbc::pg::Session onFirst = odbc::pg::logOnAs(pg.name, "", pg.user, pg.password);
    ASSERT_TRUE(onSpare && onFirst) << "the client library logs on to both servers";
    EXPECT_TRUE(check.reachedBy(onSpare.get()));
    EXPECT_FALSE(check.reachedBy(onFirst.get()));
}

TEST(PgSessionCheckTest, AConnectionToAnotherKindOfDataSourceCannotBeAsked) {
    TARNWICK_REQUIRE_SOURCE(sqlite, Server::Sqlite);
    const odbc::Link link = odbc::connectByString(sqlite.odbcConnectionString());
    EXPECT_THROW(odbc::pg::SessionCheck{link.connection.get()}, odbc::Error);
}

}  // namespace

#endif
