/*
 * Checks on a live session of SQLite, PostgreSQL and MariaDB that texts meant to break out of a
 * quoted literal stay plain data. The test sets up the session first, then asks the connection for
 * its literal rules, and builds every literal for its INSERT, SELECT, UPDATE and DELETE from those
 * rules. Row counts and the rows read back show whether a statement touched more or less than the
 * one row meant, and a second table stands as the target of a text that tries to delete.
 */
#include "odbc/diagnostics.h"
#include "odbc/driver_info.h"
#include "odbc/handle.h"
#include "odbc/long_value.h"
#include "odbc_test_support.h"
#include "sqltext_cases.h"

#include <sqlext.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using odbc::testing::ScratchTable;
using odbc::testing::Server;

// The flag only makes sense with MariaDB: it leads to a SET SESSION sql_mode statement, which the
// other servers do not know.
struct Session {
    Server server;
    bool noBackslashEscapes;  // MariaDB's session asked to read backslashes as they are
};

// MariaDB is run twice, and GoogleTest wants a different name for each parameter of a suite, so
// the suffix tells its two sessions apart.
std::string nameOf(const Session& session) {
    return tarnwick::testing::serverName(session.server) + (session.noBackslashEscapes ? "NoBackslashEscapes" : "");
}

class LiteralRulesTest : public ::testing::TestWithParam<Session> {};

// Goes through the statement that ran the SQL, because the count belongs to that handle; -1 can
// match no expected count if the driver leaves it unset.
SQLLEN rowsChanged(const ScratchTable& table, const std::string& sql) {
    const odbc::StatementHandle statement = table.query(sql);
    SQLLEN rows = -1;
    odbc::check(SQLRowCount(statement.get(), &rows), statement, "SQLRowCount");
    return rows;
}

// The ids and texts of the rows the query gives, "id=text" each.
std::vector<std::string> rowsOf(const ScratchTable& table, const std::string& sql) {
    const odbc::StatementHandle statement = table.query(sql);
    std::vector<std::string> rows;
    while (odbc::check(SQLFetch(statement.get()), statement, "SQLFetch") != SQL_NO_DATA) {
        const std::optional<std::string> id = odbc::readWhole(statement.get(), 1, SQL_C_CHAR);
        const std::optional<std::string> text = odbc::readWhole(statement.get(), 2, SQL_C_CHAR);
        // A NULL is spelled out, so a text lost on the way shows up as a mismatch instead of an
        // empty value.
        rows.push_back(id.value_or("NULL") + "=" + text.value_or("NULL"));
    }
    return rows;
}

// Each hostile text is written, found, changed and deleted through its literal, on the session
// whose rules the connection reports: one row each time, byte for byte, and a table whose name
// one of the texts deletes from stays whole.
TEST_P(LiteralRulesTest, HostileTextsRoundTripThroughTheSessionsOwnLiterals) {
    const Session& session = GetParam();
    ODBC_REQUIRE_TABLE(table, session.server, "literal_rules");
    const std::string canary = "canary_" + std::to_string(::getpid());
    try {
        // A process id can come round again, so a table left by an earlier run is cleared first;
        // failing because there is none is fine.
        table.execute("DROP TABLE " + canary);
    } catch (const odbc::Error&) {
    }
    table.execute("CREATE TABLE " + canary + " (id integer)");
    table.execute("INSERT INTO " + canary + " VALUES (1)");
    // Has to run before the rules are asked for below, since they must describe the changed
    // session. CONCAT adds the mode to those already set instead of replacing them.
    if (session.noBackslashEscapes)
        table.execute("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')");
    table.execute("CREATE TABLE " + table.name() + " (id integer, txt varchar(200))" +
                  (session.server == Server::MariaDb ? " CHARACTER SET utf8mb4" : ""));

    const sqltext::LiteralRules rules = odbc::literalRules(table.connection());
    // Indexed by the Server value, so the order here has to follow that enum: SQLite, PostgreSQL,
    // MariaDB.
    const sqltext::DbmsKind kinds[] = {sqltext::DbmsKind::Sqlite, sqltext::DbmsKind::PostgreSql,
                                       sqltext::DbmsKind::MariaDb};
    EXPECT_EQ(rules.kind, kinds[static_cast<int>(session.server)]);
    EXPECT_EQ(rules.backslashEscapes, session.server == Server::MariaDb && !session.noBackslashEscapes);

    std::vector<std::string> texts;
    for (const std::string_view text : sqltext::cases::kHostileTexts) {
        std::string own(text);
        // The text names its target just "canary"; putting in the real table name lets its DELETE
        // hit an existing table if it ever escapes the literal. The 6 is the length of "canary".
        if (const auto at = own.find("canary"); at != std::string::npos) own.replace(at, 6, canary);
        texts.push_back(own);
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(rowsChanged(table, "INSERT INTO " + table.name() + " VALUES (" + std::to_string(i) + ", " +
                                         sqltext::textLiteral(texts[i], rules, "txt") + ")"),
                  1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        const std::string id = std::to_string(i);
        const std::string literal = sqltext::textLiteral(texts[i], rules, "txt");
        const std::string where = " WHERE txt = " + literal;
        EXPECT_EQ(rowsOf(table, "SELECT id, txt FROM " + table.name() + where),
                  std::vector<std::string>{id + "=" + texts[i]});
        // A backslash before a quote is where the two rule sets part: with backslash escapes the
        // pair is one quote inside the literal, without them the backslash is plain and the quote
        // counts by itself.
        const std::string changed = texts[i] + "\\'";
        const std::string changedLiteral = sqltext::textLiteral(changed, rules, "txt");
        EXPECT_EQ(rowsChanged(table, "UPDATE " + table.name() + " SET txt = " + changedLiteral + where), 1);
        EXPECT_EQ(rowsOf(table, "SELECT id, txt FROM " + table.name() + " WHERE id = " + id),
                  std::vector<std::string>{id + "=" + changed});
        // Each pass removes its own row, so the table must be empty after the loop.
        EXPECT_EQ(rowsChanged(table, "DELETE FROM " + table.name() + " WHERE txt = " + changedLiteral), 1);
    }
    EXPECT_TRUE(rowsOf(table, "SELECT id, txt FROM " + table.name()).empty());
    // The id is selected twice because rowsOf reads two columns; "1=1" is the single row put in at
    // the start.
    EXPECT_EQ(rowsOf(table, "SELECT id, id FROM " + canary), std::vector<std::string>{"1=1"});
    table.execute("DROP TABLE " + canary);
}

INSTANTIATE_TEST_SUITE_P(Sessions, LiteralRulesTest,
                         ::testing::Values(Session{Server::Sqlite, false}, Session{Server::Postgres, false},
                                           Session{Server::MariaDb, false}, Session{Server::MariaDb, true}),
                         [](const auto& info) { return nameOf(info.param); });

}  // namespace
