/*
 * Checks how Jet's SQL forms are rewritten for SQLite, first as text against text and then by
 * running the results. The table of cases drives one parameterised test; the later tests cover
 * input that must be refused and statements whose rows show that the rewritten form means the
 * same.
 */
#include <gtest/gtest.h>

#include "jet/error.h"
#include "jet/jet_forms.h"
#include "sqlite_fixture.h"

namespace {

struct FormCase {
    const char* jet;
    const char* sqlite;
};

class JetFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(JetFormTest, Translates) { EXPECT_EQ(jet::rewriteJetForms(GetParam().jet), GetParam().sqlite); }

// The comparison is exact, down to the space in "LIMIT 1 ;". TOP becomes a LIMIT at the end of its
// own SELECT, inside the parentheses of a subquery. An arm of a UNION is wrapped in a SELECT of
// its own, since SQLite takes LIMIT only after the last arm. Quoted text, a column called top,
// LEFT JOIN and x.left(1) must stay as they are.
const FormCase kForms[] = {
    {"SELECT TOP 5 * FROM t", "SELECT * FROM t LIMIT 5"},
    {"select top 2 a, b from t where a > 1 order by b", "select a, b from t where a > 1 order by b LIMIT 2"},
    {"SELECT DISTINCT TOP 3 a FROM t", "SELECT DISTINCT a FROM t LIMIT 3"},
    {"SELECT TOP 1 a FROM t;", "SELECT a FROM t LIMIT 1 ;"},
    {"SELECT x FROM (SELECT TOP 2 a AS x FROM t ORDER BY a DESC) ORDER BY x",
     "SELECT x FROM (SELECT a AS x FROM t ORDER BY a DESC LIMIT 2 ) ORDER BY x"},
    {"SELECT TOP 2 a FROM t UNION SELECT b FROM u", "SELECT * FROM (SELECT a FROM t LIMIT 2) UNION SELECT b FROM u"},
    {"INSERT INTO x SELECT TOP 3 a FROM t ORDER BY a", "INSERT INTO x SELECT a FROM t ORDER BY a LIMIT 3"},
    {"SELECT a, b INTO n FROM t WHERE a = 1", "CREATE TABLE n AS SELECT a, b FROM t WHERE a = 1"},
    {"SELECT TOP 10 a INTO [new t] FROM t ORDER BY a", "CREATE TABLE [new t] AS SELECT a FROM t ORDER BY a LIMIT 10"},
    {"SELECT t.a, u.b INTO n FROM t INNER JOIN u ON t.id = u.id",
     "CREATE TABLE n AS SELECT t.a, u.b FROM t INNER JOIN u ON t.id = u.id"},
    {"SELECT a FROM t WHERE a IN (SELECT a FROM u)", "SELECT a FROM t WHERE a IN (SELECT a FROM u)"},
    {"SELECT 'SELECT TOP 5 x INTO y FROM z' FROM t", "SELECT 'SELECT TOP 5 x INTO y FROM z' FROM t"},
    {"SELECT top FROM t", "SELECT top FROM t"},
    {"SELECT a FROM t LEFT JOIN u ON t.id = u.id WHERE IsNull(u.id)",
     "SELECT a FROM t LEFT JOIN u ON t.id = u.id WHERE jet_isnull(u.id)"},
    {"SELECT Left(a, 1), Right (a, 2), x.left(1) FROM t", "SELECT jet_left(a, 1), jet_right (a, 2), x.left(1) FROM t"},
    {"UPDATE t SET a = 1", "UPDATE t SET a = 1"},
};

INSTANTIATE_TEST_SUITE_P(Forms, JetFormTest, ::testing::ValuesIn(kForms));

TEST(JetForms, RefusesTopPercentAndUnclosedQuotes) {
    // LIMIT takes a number of rows and has no form for a share of them.
    EXPECT_THROW(jet::rewriteJetForms("SELECT TOP 10 PERCENT a FROM t"), jet::Error);
    EXPECT_THROW(jet::rewriteJetForms("SELECT 'abc FROM t"), jet::Error);
    EXPECT_THROW(jet::rewriteJetForms("SELECT [abc FROM t"), jet::Error);
}

TEST(JetForms, SelectIntoAndTopRunOnSqlite) {
    auto db = jet::testing::openDatabase();
    using jet::testing::exec;
    using jet::testing::rowsOf;
    exec(db.get(),
         "CREATE TABLE t(id INTEGER, name TEXT); INSERT INTO t VALUES (3,'c'),(1,'a'),(2,'b'),(4,'d');"
         "CREATE TABLE u(id INTEGER, extra TEXT); INSERT INTO u VALUES (1,'x'),(2,'y')");
    // Ids 2, 3 and 4 pass the WHERE; descending order and the limit keep 4 and 3, stored in that
    // order.
    exec(db.get(), jet::rewriteJetForms("SELECT TOP 2 id, name INTO n FROM t WHERE id > 1 ORDER BY id DESC"));
    EXPECT_EQ(rowsOf(db.get(), "SELECT * FROM n"), "4|d\n3|c");
    exec(db.get(), jet::rewriteJetForms("SELECT t.id, u.extra INTO j FROM t INNER JOIN u ON t.id = u.id"));
    EXPECT_EQ(rowsOf(db.get(), "SELECT * FROM j ORDER BY id"), "1|x\n2|y");
    // A condition that is never true still creates the table, with its columns and no rows.
    exec(db.get(), jet::rewriteJetForms("SELECT * INTO e FROM t WHERE 1=2"));
    EXPECT_EQ(rowsOf(db.get(), "SELECT count(*) FROM e"), "0");
    EXPECT_EQ(rowsOf(db.get(), jet::rewriteJetForms("SELECT TOP 1 name FROM t ORDER BY id")), "a");
}

}  // namespace
