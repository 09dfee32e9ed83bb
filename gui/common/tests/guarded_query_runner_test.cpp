/*
 * Runs queries that are counted first, so that the user can limit a large result. Text functions
 * decide whether a statement is a plain SELECT and rewrite it as a COUNT(*) statement;
 * RunSafeQuery then counts, asks if there are too many rows, and fetches. The first three tests
 * check the text functions alone. The fixture tests run statements on an engine, with the answers
 * to the row count question queued beforehand, and check the rows, the kept query time and the
 * restored pointer and grid.
 */
#include "common/results/guarded_query_runner.h"

#include "common/framework/screen_pointer.h"
#include "common/results/data_grid.h"
#include "common/testing/program_fixture.h"

#include "test_services.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <regex>

using namespace tarnwick;

namespace {

// The select list is replaced by COUNT(*) and the text from ORDER BY on is cut off, while the
// alias and the letter case stay. The space before ORDER remains, hence the blank at the end of
// the first result. Keywords inside quotes, brackets, backticks or comments are passed over, so
// [from] is not taken for FROM. Aggregates, GROUP BY and a missing FROM give "", because replacing
// the list would not count the rows of such a statement or would have nothing to count.
TEST(GuardedQueryTextTest, CountStatements) {
    struct Case {
        const char* statement;
        const char* count;  // "" when the statement is not counted
    };
    const Case cases[] = {
        {"alias: SELECT a, b FROM t WHERE c = 1 ORDER BY a", "alias: SELECT COUNT(*) FROM t WHERE c = 1 "},
        {"lab: select x from t", "lab: select COUNT(*) from t"},
        {"SELECT MAXIMUM(a) FROM t", "SELECT COUNT(*) FROM t"},
        {"SELECT a, 'order' FROM t", "SELECT COUNT(*) FROM t"},
        {"SELECT [from], `group` FROM t -- order", "SELECT COUNT(*) FROM t -- order"},
        {"SELECT COUNT(*) FROM t", ""},
        {"SELECT a, max (b) FROM t GROUP BY a", ""},
        {"SELECT a FROM t GROUP BY a", ""},
        {"SELECT a,sum\t(b) FROM t", ""},
        {"SELECT 1", ""},
        {"SELECT a FROM (SELECT 1 AS a) x", "SELECT COUNT(*) FROM (SELECT 1 AS a) x"},
    };
    for (const Case& c : cases) EXPECT_EQ(CountStatement(c.statement), c.count) << c.statement;
}

// A call is a whole aggregate name followed by a parenthesis, with blanks or line breaks allowed
// between them. XCOUNT and MAXIMUM are other names, A.SUM is qualified, and in MIN X (A) a word
// stands between. The lists here are in capitals; lower-case calls are covered through
// CountStatement.
TEST(GuardedQueryTextTest, AggregateCalls) {
    struct Case {
        const char* list;
        bool calls;
    };
    const Case cases[] = {
        {" COUNT(*) ", true},    {" A, MAX (B) ", true}, {" A,SUM\r\n(B) ", true}, {"AVG(X)", true},
        {" MAXIMUM(A) ", false}, {" XCOUNT(A) ", false}, {" A, MIN", false},       {" MIN X (A)", false},
        {" A.SUM(B) ", false},   {" 'X' ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasAggregateCall(c.list), c.calls) << c.list;
}

// Only a single plain SELECT, with or without an alias, is guarded. DISTINCT, INTO or a second
// statement rules it out, and so does a SELECT that is merely nested in another statement. The
// alias "selected" shows that the word after the colon decides.
TEST(GuardedQueryTextTest, WhichStatementsAreReadAsOneRecordset) {
    struct Case {
        const char* statement;
        bool guarded;
    };
    const Case cases[] = {
        {"alias: SELECT a FROM t", true},
        {"  lab :\n  select a from t", true},
        {"select 'into' from t", true},
        {"select [into], \"distinct\" from t /* create */", true},
        {"SELECT DISTINCT a FROM t", false},
        {"SELECT a INTO t2 FROM t", false},
        {"CREATE VIEW v AS SELECT a FROM t", false},
        {"SELECT a FROM t; SELECT b FROM u", false},
        {"EXEC p", false},
        {"UPDATE t SET a = (SELECT MAX(b) FROM u)", false},
        {"lab: DELETE FROM t WHERE a IN (SELECT a FROM u)", false},
        {"selected: UPDATE t SET a = 1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsGuardedSelect(c.statement), c.guarded) << c.statement;
}

// The runner on a real engine: a SQLite alias "lab" with t (3,000 rows) and u (2,500 rows).
class GuardedQueryRunnerTest : public tarnwick::testing::ProgramFixture {
protected:
    // The base SetUp comes first because the engine used below belongs to the base fixture.
    void SetUp() override {
        ProgramFixture::SetUp();
        // %1 is the number of rows and %2 the table. The recursive part yields 1, 2, 3 up to %1,
        // so column a holds each number once and b holds "row 1", "row 2" and so on.
        const char* fill =
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
            "INSERT INTO %2 SELECT x, 'row ' || x FROM c";
        engine->AddDbAlias("lab", makeSqliteFile("lab.db", {"CREATE TABLE t (a INTEGER, b TEXT)",
                                                            QString(fill).arg(3000).arg("t").toStdString(),
                                                            "CREATE TABLE u (a INTEGER, b TEXT)",
                                                            QString(fill).arg(2500).arg("u").toStdString()}));
        grid = new DataGrid(&window);
    }

    std::shared_ptr<automation::Collection> run(const std::string& statement, bool guard = true) {
        return RunSafeQuery(*context, &window, statement, *engine, grid, guard);
    }

    // The recordset that a guarded run returned as its one item.
    static std::shared_ptr<ado::Recordset> onlyRecordset(const std::shared_ptr<automation::Collection>& result) {
        // A wrong result is recorded as a failure and returned as null, so the caller can go on
        // without reading an item that is not there. Items are counted from 1.
        if (!result || result->count() != 1) {
            ADD_FAILURE() << "not one result";
            return nullptr;
        }
        return result->item(1).object<ado::Recordset>();
    }

    static std::int64_t rowsOf(const std::shared_ptr<automation::Collection>& result) {
        const auto recordset = onlyRecordset(result);
        // -1 cannot equal an expected row count, so a missing recordset fails the comparison
        // instead of crashing the test.
        return recordset ? recordset->recordCount() : -1;
    }

    // Holds after every way out of a run: finished, closed by the user or ended by an error.
    void expectRestored() {
        EXPECT_TRUE(grid->isEnabled());
        EXPECT_EQ(context->screenPointer().value(), MousePointer::Default);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    QWidget window;
    DataGrid* grid = nullptr;
};

bool isStopwatchText(const std::string& text) {
    // Hours come only together with minutes: "1hr 0min 5sec 3ms" and "5sec 3ms" match, "1hr 5sec
    // 3ms" does not.
    return std::regex_match(text, std::regex(R"(^(\d+hr \d+min |\d+min )?\d+sec \d+ms$)"));
}

TEST_F(GuardedQueryRunnerTest, AboveTheThresholdTheUserChoosesHowManyRows) {
    const std::string statement = "lab: SELECT a, b FROM t WHERE a > 0 ORDER BY a";
    // The answers are used in order: the first run gets 100 rows, and -1 lets the second fetch all
    // 3,000.
    dialogs->expectRowCount(3000, 100).expectRowCount(3000, -1);
    const auto top = run(statement);
    EXPECT_EQ(rowsOf(top), 100);
    EXPECT_TRUE(isStopwatchText(context->queryTimeText())) << context->queryTimeText();
    EXPECT_EQ(rowsOf(run(statement)), 3000);
    expectRestored();
}

TEST_F(GuardedQueryRunnerTest, AtTheThresholdNoQuestionIsAsked) {
    // No answer is queued, because exactly 2,500 rows must come back without a question.
    EXPECT_EQ(rowsOf(run("lab: SELECT a, b FROM u ORDER BY b")), 2500);
}

TEST_F(GuardedQueryRunnerTest, ClosingTheQuestionRunsNothing) {
    context->setQueryTimeText("1sec 5ms");
    // An empty answer means that the question was closed. The run then returns null, not an empty
    // collection, and the earlier time text stays.
    dialogs->expectRowCount(3000, std::nullopt);
    EXPECT_EQ(run("lab: SELECT a FROM t"), nullptr);
    EXPECT_EQ(context->queryTimeText(), "1sec 5ms");
    expectRestored();
}

// A count that the engine refuses is no error for the caller: the statement runs uncounted, so
// even 3,000 rows arrive without a question.
TEST_F(GuardedQueryRunnerTest, ARefusedCountFetchesEveryRowSilently) {
    // SQLite lets WHERE name a column of the select list; the count has no such column
    EXPECT_EQ(rowsOf(run("lab: SELECT a AS k FROM t WHERE k > 0")), 3000);
}

TEST_F(GuardedQueryRunnerTest, AnEngineErrorReachesTheCallerWithTheTimeKept) {
    context->setQueryTimeText("2sec 0ms");
    try {
        run("lab: SELECT a FROM nosuch");
        ADD_FAILURE() << "nothing raised";
    } catch (const automation::EngineError& error) {
        EXPECT_NE(error.description().find("nosuch"), std::string::npos) << error.description();
    }
    EXPECT_EQ(context->queryTimeText(), "2sec 0ms");
    // The pointer and the grid must come back on the error path too.
    expectRestored();
}

TEST_F(GuardedQueryRunnerTest, AStatementOfFortyThousandCharactersRuns) {
    std::string statement = "lab: SELECT a FROM t WHERE a IN (0";
    // The list starts with 0, which matches no row, so each number can follow a comma. It passes
    // 3,000 at about 17,000 characters, so every row matches and the count is 3,000.
    for (int a = 1; statement.size() < 40000; ++a) statement += ", " + std::to_string(a);
    statement += ") ORDER BY a";
    dialogs->expectRowCount(3000, 10);
    EXPECT_EQ(rowsOf(run(statement)), 10);
}

TEST_F(GuardedQueryRunnerTest, OtherStatementsGoToTheEngineAsABatch) {
    const auto updated = run("lab: UPDATE t SET b = (SELECT MAX(b) FROM u) WHERE a < 3");
    ASSERT_NE(updated, nullptr);
    ASSERT_EQ(updated->count(), 1u);
    // An UPDATE yields the number of changed rows instead of a recordset; a < 3 matches rows 1 and
    // 2.
    EXPECT_EQ(updated->item(1).toInt32(), 2);

    // DISTINCT is not guarded, so all 3,000 rows come without a question.
    EXPECT_EQ(rowsOf(run("lab: SELECT DISTINCT a FROM t")), 3000);
    // without the guard even a plain SELECT is not counted
    EXPECT_EQ(rowsOf(run("lab: SELECT a FROM t", false)), 3000);
    EXPECT_TRUE(isStopwatchText(context->queryTimeText()));
}

TEST_F(GuardedQueryRunnerTest, TheSameGuardOnPostgreSql) {
    TARNWICK_REQUIRE_SOURCE(pg, tarnwick::testing::Server::Postgres);
    auto server = addServerAlias("pg", pg);
    const std::string table = serverTableName("tw_guard");
    // A table of this name may remain from a run that stopped before its last line.
    server->execute("DROP TABLE IF EXISTS " + table);
    server->execute("CREATE TABLE " + table + " (a integer, b varchar(20))");
    server->execute("INSERT INTO " + table + " SELECT g, 'row ' || g FROM generate_series(1, 3000) g");
    const std::string statement = "pg: SELECT a, b FROM " + table + " WHERE a > 0 ORDER BY a DESC";
    dialogs->expectRowCount(3000, 100).expectRowCount(3000, -1);
    const auto top = onlyRecordset(run(statement));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->recordCount(), 100);
    // With descending order the first row must be 3000. The limit therefore applies after sorting;
    // 100 rows taken before it could begin with another value.
    EXPECT_EQ(top->fields()["a"].value().toInt32(), 3000);
    EXPECT_EQ(rowsOf(run(statement)), 3000);
    server->execute("DROP TABLE " + table);
}

}  // namespace
