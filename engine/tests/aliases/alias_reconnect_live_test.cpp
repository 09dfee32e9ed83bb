// An alias whose server restarted, or whose session the server ended, opens its connection
// again for the next statement, on both of its roads: the native link (the statements routed
// to the alias) and the ADO connection. A session that died while the alias stood idle is
// found before the statement is sent, so the statement runs once, on the new session; a
// statement that lost its session part-way fails and is not run again; while the server is
// down every statement fails with the same message, one try each.

#include "routing_test_support.h"

#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "automation/engine_error.h"
#include "facade/tarnwick.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using zelk::test_support::openConnection;
using zelk::test_support::Rows;
using zelk::test_support::uniqueName;

// The description of the error that the call raises; none when it raises none.
std::optional<std::string> failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const automation::EngineError& error) {
        return error.description();
    }
    return std::nullopt;
}

// The spare server stopped at once and started again, its sessions none the wiser.
void restartSpareAtOnce() {
    ASSERT_TRUE(tarnwick::testing::crashSparePostgres()) << "the spare server stops at once";
    ASSERT_TRUE(tarnwick::testing::startSparePostgres()) << "the spare server starts again";
}

class AliasReconnectLive : public zelk::test_support::RoutingFixture {
protected:
    // The one value the query reads.
    static std::string onlyValue(ado::Connection& connection, const std::string& query) {
        const Rows rows = sourceRows(connection, query);
        return rows.size() == 1 && rows[0].size() == 1 && rows[0][0] ? *rows[0][0] : "?";
    }

    // The alias "spare" and a table on its server holding the row of id 1, written through the
    // alias; "insert into" the table through the alias.
    std::string startOnSpare(const tarnwick::testing::DataSource& spare, const std::string& stem) {
        table_ = uniqueName(stem);
        zelk::test_support::runStatements(*openConnection(spare),
                                          {"create table " + table_ + " (id integer, label varchar(20))"});
        engine_->AddDbAlias("spare", "", spare.name, spare.user, spare.password);
        const std::string into = "insert into [spare]." + table_;
        EXPECT_EQ(engine_->SQLWrite(into + " values (1, 'before')"), 1);
        return into;
    }

    // The ids in the table, read on a connection of its own, in order.
    Rows idsOf(const tarnwick::testing::DataSource& source, const std::string& table) {
        return sourceRows(*openConnection(source), "select id from " + table + " order by id");
    }

    std::string table_;
};

TEST_F(AliasReconnectLive, AnAliasWhoseServerRestartedRunsItsNextStatementsOnANewSession) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    const std::string into = startOnSpare(spare, "tw_back");
    const std::string& table = table_;
    const auto alias = engine_->GetDbAlias("spare");
    ASSERT_EQ(onlyValue(*alias->GetConnection(), "select count(*) from " + table), "1");

    // Both roads stood idle while the server went and came back: the next statements run.
    restartSpareAtOnce();
    EXPECT_EQ(engine_->SQLWrite(into + " values (2, 'after the restart')"), 1);
    EXPECT_EQ(onlyValue(*alias->GetConnection(), "select count(*) from " + table), "2");
    const auto read = engine_->SQLRead("select id from [spare]." + table + " order by id");
    EXPECT_EQ(zelk::test_support::rowTexts(*read), (Rows{{"1"}, {"2"}}));

    // While the server is down each statement tries once and fails alike; the failed write is
    // not made when the server is back.
    ASSERT_TRUE(tarnwick::testing::crashSparePostgres());
    const auto first = failureOf([&] { engine_->SQLWrite(into + " values (3, 'server down')"); });
    const auto second = failureOf([&] { engine_->SQLWrite(into + " values (3, 'server down')"); });
    ASSERT_TRUE(tarnwick::testing::startSparePostgres());
    ASSERT_TRUE(first) << "a write while the server is down fails";
    EXPECT_EQ(second, first);
    EXPECT_NE(first->find("Cannot open database " + spare.name), std::string::npos) << *first;
    EXPECT_EQ(engine_->SQLWrite(into + " values (4, 'back again')"), 1);
    EXPECT_EQ(idsOf(spare, table), (Rows{{"1"}, {"2"}, {"4"}}));
    zelk::test_support::runStatements(*openConnection(spare), {"drop table " + table});
}

TEST_F(AliasReconnectLive, AWriteThatLosesItsSessionPartWayFailsAndIsNotRepeated) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    const std::string into = startOnSpare(spare, "tw_partway");
    const std::string& table = table_;

    // The write waits on the server; the server goes while it runs.
    std::thread crash([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        tarnwick::testing::crashSparePostgres();
    });
    const auto lost = failureOf([&] { engine_->SQLWrite(into + " select 2, 'slow' from pg_sleep(5)"); });
    crash.join();
    ASSERT_TRUE(tarnwick::testing::startSparePostgres());
    ASSERT_TRUE(lost) << "the write that lost its session fails";

    EXPECT_EQ(engine_->SQLWrite(into + " values (3, 'after')"), 1);
    EXPECT_EQ(idsOf(spare, table), (Rows{{"1"}, {"3"}}));
    zelk::test_support::runStatements(*openConnection(spare), {"drop table " + table});
}

// MariaDB ends a session that another one kills: the alias's next statements, on both roads,
// run on new sessions.
TEST_F(AliasReconnectLive, AMariaDbSessionThatWasKilledIsOpenedAgain) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const auto alias = engine_->GetDbAlias("maria");
    const std::string one = uniqueName("tw_one");
    createTable(*mariaServer_, "maria", one, "id integer", {"1"});
    const std::string sessionQuery = "select connection_id() from [maria]." + one;
    const std::string nativeSession = zelk::test_support::rowTexts(*engine_->SQLRead(sessionQuery))[0][0].value_or("?");
    const std::string adoSession = onlyValue(*alias->GetConnection(), "select connection_id()");
    mariaServer_->execute("kill " + nativeSession, nullptr, ado::adExecuteNoRecords);
    mariaServer_->execute("kill " + adoSession, nullptr, ado::adExecuteNoRecords);

    const auto read = engine_->SQLRead(sessionQuery);
    const auto rows = zelk::test_support::rowTexts(*read);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0][0].value_or(nativeSession), nativeSession);
    EXPECT_NE(onlyValue(*alias->GetConnection(), "select connection_id()"), adoSession);
}

}  // namespace
