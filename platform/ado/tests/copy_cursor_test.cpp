// A PostgreSQL query's rows read by COPY in binary form come as the very fields and values that
// the driver's forward cursor gives for them (kind and value alike), so that whatever compares
// or classifies them cannot tell the two roads apart; a column of a type whose binary form is
// not read makes no COPY cursor, and says so.

#include "ado/connection.h"
#include "ado/forward_cursor.h"
#include "ado/read_ahead_cursor.h"
#include "ado/recordset.h"
#include "ado/session_loss.h"
#include "connection_sources.h"
#include "raised_error.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using ado::testing::Source;
using automation::Variant;

// A column's type and the literals of its rows (NULL among them), one case per type.
struct TypeCase {
    const char* type;
    std::vector<const char*> values;
};

const std::vector<TypeCase> kCases = {
    {"BOOLEAN", {"true", "false"}},
    {"SMALLINT", {"-32768", "32767", "0"}},
    {"INTEGER", {"-2147483648", "2147483647"}},
    {"BIGINT", {"-9223372036854775808", "9223372036854775807"}},
    {"REAL", {"1.1", "-3.4028235e38", "1e-45", "0.1", "123456.7"}},
    {"DOUBLE PRECISION", {"0.1", "-1.7976931348623157e308", "5e-324", "1e15", "'Infinity'"}},
    {"NUMERIC(12,2)", {"0", "-0.5", "1234567890.12", "0.01", "-7"}},
    {"NUMERIC",
     {"'NaN'", "123456789012345678901234567890.123456789", "1e-20", "-0.000100", "10000", "1.5", "1e40",
      "79228162514264337593543950335", "-79228162514264337593543950336", "0.000000000000000000000000000015",
      "-0.0000000000000000000000000001"}},
    {"NUMERIC(30,25)", {"0.0000000000000000000000001", "12345.6789"}},
    {"TEXT", {"'plain'", "'trailing blanks   '", "''", "'Grüße, 日本'", "'  leading'"}},
    {"VARCHAR(40)", {"'name-1'", "'with blank '", "''"}},
    {"VARCHAR(8000)", {"repeat('long', 1500)"}},
    {"CHAR(6)", {"'ab'", "'abcdef'", "''"}},
    {"BYTEA", {"'\\x00ff10'::bytea", "''::bytea", "decode(repeat('ab', 5000), 'hex')"}},
    {"TIMESTAMP",
     {"'2024-02-29 12:34:56'", "'2024-02-29 12:34:56.5'", "'1999-12-31 23:59:59.999999'",
      "'2000-01-01 00:00:00.000001'", "'1899-12-30 00:00:00'", "'0100-03-01 01:02:03.25'",
      "'9999-12-31 23:59:59.999999'", "'infinity'", "'1970-01-01 00:00:00.123'"}},
    {"DATE", {"'2024-02-29'", "'1900-01-01'", "'0044-03-15 BC'", "'infinity'", "'-infinity'", "'9999-12-31'"}},
};

class CopyCursorTest : public ::testing::Test {};

// Every value of the cases in a table of its own (a column id and one of the type), NULL last.
std::string fillCase(ado::Connection& connection, const TypeCase& typeCase, std::size_t index) {
    const std::string table = "copy_case_" + std::to_string(index);
    connection.execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, v " + typeCase.type + ")");
    std::string insert = "INSERT INTO " + table + " (id, v) VALUES ";
    int id = 0;
    for (const char* value : typeCase.values) insert += "(" + std::to_string(++id) + ", " + value + "), ";
    insert += "(" + std::to_string(++id) + ", NULL)";
    connection.execute(insert);
    return table;
}

TEST_F(CopyCursorTest, GivesTheFieldsAndValuesOfTheDriversCursor) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    for (std::size_t index = 0; index < kCases.size(); ++index) {
        const TypeCase& typeCase = kCases[index];
        SCOPED_TRACE(typeCase.type);
        const std::string query = "SELECT id, v FROM " + fillCase(*connection, typeCase, index) + " ORDER BY id";
        std::string whyNot;
        auto copied = connection->openCopyCursor(query, whyNot);
        ASSERT_TRUE(copied) << whyNot;
        auto driven = connection->openForwardCursor(query);
        ASSERT_EQ(copied->fields().size(), driven->fields().size());
        for (std::size_t i = 0; i < copied->fields().size(); ++i) {
            const ado::FieldInfo& a = copied->fields()[i];
            const ado::FieldInfo& b = driven->fields()[i];
            EXPECT_EQ(a.name, b.name);
            EXPECT_EQ(a.type, b.type);
            EXPECT_EQ(a.definedSize, b.definedSize);
            EXPECT_EQ(a.attributes, b.attributes);
        }
        std::size_t rows = 0;
        while (driven->moveNext()) {
            ASSERT_TRUE(copied->moveNext()) << "row " << rows;
            const Variant& expected = driven->values()[1];
            const Variant& got = copied->values()[1];
            EXPECT_TRUE(got == expected) << "row " << rows << ": by COPY " << got.textOrEmpty() << " (kind "
                                         << static_cast<int>(got.type()) << "), by the driver "
                                         << expected.textOrEmpty() << " (kind " << static_cast<int>(expected.type())
                                         << ")";
            EXPECT_TRUE(copied->values()[0] == driven->values()[0]);
            ++rows;
        }
        EXPECT_EQ(rows, typeCase.values.size() + 1);
        EXPECT_FALSE(copied->moveNext());
    }
}

TEST_F(CopyCursorTest, ManyRowsComeInTheQuerysOrder) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    connection->execute("CREATE TABLE many (id INTEGER PRIMARY KEY, name VARCHAR(20), stamp TIMESTAMP)");
    connection->execute(
        "INSERT INTO many SELECT i, 'n' || i, TIMESTAMP '2020-01-01' + i * INTERVAL '1.5 second' "
        "FROM generate_series(1, 25000) i");
    const std::string query = "SELECT id, name, stamp FROM many ORDER BY id DESC";
    std::string whyNot;
    auto copied = connection->openCopyCursor(query, whyNot);
    ASSERT_TRUE(copied) << whyNot;
    auto driven = connection->openForwardCursor(query);
    int rows = 0;
    while (driven->moveNext()) {
        ASSERT_TRUE(copied->moveNext());
        ASSERT_TRUE(copied->values() == driven->values()) << "row " << rows;
        ++rows;
    }
    EXPECT_EQ(rows, 25000);
    EXPECT_FALSE(copied->moveNext());
}

TEST_F(CopyCursorTest, ACursorLeftBeforeItsEndLeavesTheConnectionServing) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    connection->execute("CREATE TABLE left_early AS SELECT i AS id FROM generate_series(1, 50000) i");
    std::string whyNot;
    {
        auto copied = connection->openCopyCursor("SELECT id FROM left_early ORDER BY id", whyNot);
        ASSERT_TRUE(copied) << whyNot;
        ASSERT_TRUE(copied->moveNext());
        EXPECT_TRUE(copied->values()[0] == Variant(std::int64_t{1}));
    }
    EXPECT_EQ(connection->execute("SELECT count(*) FROM left_early")->fields()[0].value().toInt64(), 50000);
}

// The server process of the client library's session that ran the read marked so; 0 for none.
std::int64_t copySessionOf(ado::Connection& connection, const std::string& marker) {
    const auto found = connection.execute(
        "SELECT coalesce(max(pid), 0) FROM pg_stat_activity WHERE datname = current_database() AND query LIKE "
        "'COPY (%" +
        marker + "%'");
    return found->fields()[0].value().toInt64();
}

// Reads the whole COPY of a query marked by a column of its own; its rows.
int readMarked(ado::Connection& connection, const std::string& marker) {
    std::string whyNot;
    auto copied = connection.openCopyCursor("SELECT id, 1 AS " + marker + " FROM kept ORDER BY id", whyNot);
    if (!copied) throw std::runtime_error("no COPY cursor: " + whyNot);
    int rows = 0;
    while (copied->moveNext()) ++rows;
    return rows;
}

bool serverProcessGone(ado::Connection& connection, std::int64_t pid) {
    for (int wait = 0; wait < 100; ++wait) {
        const auto found =
            connection.execute("SELECT count(*) FROM pg_stat_activity WHERE pid = " + std::to_string(pid));
        if (found->fields()[0].value().toInt64() == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The reads of one connection share one session of the client library: each read to its end
// leaves it to the next. A read left before its end closes it, and a session whose server
// process ended is replaced: the next read logs on anew and reads all the same.
TEST_F(CopyCursorTest, TheReadsOfAConnectionShareOneSessionReplacedWhenLeftOrLost) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    connection->execute("CREATE TABLE kept AS SELECT i AS id FROM generate_series(1, 3000) i");
    EXPECT_EQ(readMarked(*connection, "read_1"), 3000);
    const std::int64_t first = copySessionOf(*connection, "read_1");
    ASSERT_NE(first, 0);
    for (const char* marker : {"read_2", "read_3"}) {
        EXPECT_EQ(readMarked(*connection, marker), 3000);
        EXPECT_EQ(copySessionOf(*connection, marker), first) << marker;
    }

    std::string whyNot;
    {
        auto copied = connection->openCopyCursor("SELECT id, 1 AS read_left FROM kept ORDER BY id", whyNot);
        ASSERT_TRUE(copied) << whyNot;
        ASSERT_TRUE(copied->moveNext());
    }
    EXPECT_TRUE(serverProcessGone(*connection, first));
    EXPECT_EQ(readMarked(*connection, "read_4"), 3000);
    const std::int64_t second = copySessionOf(*connection, "read_4");
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);

    connection->execute("SELECT pg_terminate_backend(" + std::to_string(second) + ")");
    ASSERT_TRUE(serverProcessGone(*connection, second));
    EXPECT_EQ(readMarked(*connection, "read_5"), 3000);
    const std::int64_t third = copySessionOf(*connection, "read_5");
    EXPECT_NE(third, 0);
    EXPECT_NE(third, second);
    EXPECT_EQ(readMarked(*connection, "read_6"), 3000);
    EXPECT_EQ(copySessionOf(*connection, "read_6"), third);

    // A second reader while the first still reads gets a session of its own.
    auto reading = connection->openCopyCursor("SELECT id, 1 AS read_7 FROM kept ORDER BY id", whyNot);
    ASSERT_TRUE(reading) << whyNot;
    ASSERT_TRUE(reading->moveNext());
    EXPECT_EQ(readMarked(*connection, "read_8"), 3000);
    EXPECT_NE(copySessionOf(*connection, "read_8"), copySessionOf(*connection, "read_7"));
}

// A read ahead on a thread of its own gives its session back from that thread, while the
// connection's thread borrows and gives back sessions for reads of its own.
TEST_F(CopyCursorTest, ReadAheadCopiesGiveTheirSessionBackFromTheirOwnThread) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    connection->execute("CREATE TABLE kept AS SELECT i AS id FROM generate_series(1, 3000) i");
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        std::string whyNot;
        auto copied = connection->openCopyCursor("SELECT id FROM kept ORDER BY id", whyNot);
        ASSERT_TRUE(copied) << whyNot;
        ado::ReadAheadCursor ahead(std::move(copied), 100, 2);
        EXPECT_EQ(readMarked(*connection, "beside_" + std::to_string(round)), 3000);
        int rows = 0;
        while (ahead.moveNext()) ++rows;
        EXPECT_EQ(rows, 3000);
    }
    EXPECT_EQ(readMarked(*connection, "after_all"), 3000);
}

// A COPY read ahead leaves the ODBC connection to its own thread, whose statement may fail
// while the reading thread meets a failure of the read: the connection's Errors tell the
// statement's failure until the reader reaches the read's, and then that one, neither thread
// writing them while the other does.
TEST_F(CopyCursorTest, ReadAheadAndItsOwnerFailingTogetherTellEachFailureInTurn) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    connection->execute("CREATE TABLE failing AS SELECT i AS id FROM generate_series(1, 2000) i");
    connection->execute("CREATE TABLE kept AS SELECT i AS id FROM generate_series(1, 3000) i");
    std::string whyNot;
    // unordered, so that the server sends the rows before the failing one (a sort would work out
    // every value first)
    auto copied = connection->openCopyCursor("SELECT id, 1 / (id - 1500) AS v FROM failing", whyNot);
    ASSERT_TRUE(copied) << whyNot;
    // two blocks ahead hold row 1500: the reading thread meets the failure without waiting
    ado::ReadAheadCursor ahead(std::move(copied), 1000, 2);
    for (const char* failing : {"SELECT nothing FROM missing_table", "SELECT 1 / (id - id) FROM failing"}) {
        const std::string own = raisedErrorDescription([&] { connection->execute(failing); });
        ASSERT_NE(own, "") << failing;
        ASSERT_EQ(connection->errors().count(), 1u);
        EXPECT_EQ(connection->errors().item(0).description, own);
    }
    // the session is asked about after the statements' failures, and is there
    EXPECT_FALSE(ado::sessionLost(*connection, false));

    int rows = 0;
    const std::string read = raisedErrorDescription([&] {
        while (ahead.moveNext()) ++rows;
    });
    EXPECT_EQ(rows, 1499);
    EXPECT_NE(read.find("division by zero"), std::string::npos) << read;
    ASSERT_EQ(connection->errors().count(), 1u);
    EXPECT_EQ(connection->errors().item(0).description, read);
    EXPECT_FALSE(ahead.moveNext());
    EXPECT_EQ(readMarked(*connection, "after_failures"), 3000);

    // The read's failure counts as one of the connection's calls: the next check of its session
    // asks the driver, which finds the session that ended since.
    const std::string session = connection->execute("SELECT pg_backend_pid()")->fields()[0].value().textOrEmpty();
    auto other = db.connect();
    other->execute("SELECT pg_terminate_backend(" + session + ")");
    ASSERT_TRUE(serverProcessGone(*other, std::stoll(session)));
    EXPECT_TRUE(ado::sessionLost(*connection, false));
}

TEST_F(CopyCursorTest, NoCopyCursorForATypeWithoutItsBinaryFormOrInATransaction) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    connection->execute("CREATE TABLE other_types (id INTEGER, t TIME, z TIMESTAMPTZ)");
    std::string whyNot;
    EXPECT_FALSE(connection->openCopyCursor("SELECT id, t FROM other_types ORDER BY id", whyNot));
    EXPECT_NE(whyNot.find("column t"), std::string::npos) << whyNot;
    EXPECT_FALSE(connection->openCopyCursor("SELECT z FROM other_types ORDER BY id", whyNot));
    EXPECT_NE(whyNot.find("column z"), std::string::npos) << whyNot;
    EXPECT_TRUE(connection->openCopyCursor("SELECT id FROM other_types ORDER BY id", whyNot)) << whyNot;

    connection->beginTrans();
    EXPECT_FALSE(connection->openCopyCursor("SELECT id FROM other_types ORDER BY id", whyNot));
    EXPECT_EQ(whyNot, "the connection has a transaction open");
    connection->rollbackTrans();
}

TEST_F(CopyCursorTest, NoCopyCursorOnOtherDataSources) {
    ADO_REQUIRE_DATABASE(db, Source::OdbcSqlite);
    auto connection = db.connect();
    connection->execute("CREATE TABLE t (id INTEGER)");
    std::string whyNot;
    EXPECT_FALSE(connection->openCopyCursor("SELECT id FROM t ORDER BY id", whyNot));
    EXPECT_FALSE(whyNot.empty());
}

}  // namespace
