// The forward-only cursor gives the rows and values that a client-side read of the same
// query gives, row after row, on every provider; it refuses what is no query.

#include "ado/forward_cursor.h"
#include "ado/connection.h"
#include "ado/read_ahead_cursor.h"
#include "ado/recordset.h"
#include "connection_sources.h"
#include "type_fixture.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace {

using ado::testing::Source;
using automation::Variant;

class ForwardCursorTest : public ::testing::TestWithParam<Source> {};

// More rows than one ODBC block holds, with nulls, texts, decimals and dates.
void fillRows(ado::Connection& connection, int count) {
    connection.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(30), amount NUMERIC(10,2), day DATE)");
    for (int first = 1; first <= count; first += 500) {
        std::string insert = "INSERT INTO t (id, name, amount, day) VALUES ";
        for (int id = first; id < first + 500 && id <= count; ++id) {
            if (id > first) insert += ", ";
            insert += "(" + std::to_string(id) + ", " + (id % 7 == 0 ? "NULL" : "'row " + std::to_string(id) + "'") +
                      ", " + std::to_string(id % 100) + ".25, '2024-0" + std::to_string(id % 9 + 1) + "-1" +
                      std::to_string(id % 9) + "')";
        }
        connection.execute(insert);
    }
}

TEST_P(ForwardCursorTest, GivesTheRowsAndValuesOfAClientSideRead) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    fillRows(*connection, 2345);
    const std::string query = "SELECT id, name, amount, day FROM t ORDER BY id";
    auto expected = connection->execute(query);

    auto cursor = connection->openForwardCursor(query);
    ASSERT_EQ(cursor->fields().size(), 4u);
    EXPECT_EQ(cursor->fields()[1].name, "name");
    int rows = 0;
    while (cursor->moveNext()) {
        ASSERT_FALSE(expected->eof()) << "row " << rows;
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(cursor->values()[i].textOrEmpty(), expected->fields()[i].value().textOrEmpty())
                << "row " << rows << " field " << i;
        EXPECT_EQ(cursor->values()[1].isNull(), expected->fields()[1].value().isNull());
        expected->moveNext();
        ++rows;
    }
    EXPECT_EQ(rows, 2345);
    EXPECT_FALSE(cursor->moveNext());
}

TEST_P(ForwardCursorTest, EmptyResultHasItsFieldsAndNoRow) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    fillRows(*connection, 3);
    auto cursor = connection->openForwardCursor("SELECT id, name FROM t WHERE 1 = 2");
    ASSERT_EQ(cursor->fields().size(), 2u);
    EXPECT_EQ(cursor->fields()[0].name, "id");
    EXPECT_FALSE(cursor->moveNext());
}

TEST_P(ForwardCursorTest, RefusesStatementsWithoutRowsAndFailingQueries) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    fillRows(*connection, 3);
    EXPECT_THROW(connection->openForwardCursor("UPDATE t SET name = 'x'"), automation::EngineError);
    EXPECT_THROW(connection->openForwardCursor("SELECT nothing FROM missing_table"), automation::EngineError);
    EXPECT_GT(connection->errors().count(), 0u);
    // The connection goes on serving statements.
    EXPECT_EQ(connection->execute("SELECT COUNT(*) FROM t")->fields()[0].value().toInt32(), 3);
}

// Small blocks, so that the rows cross many of them and the reading thread waits for room.
std::unique_ptr<ado::ForwardCursor> readAhead(ado::Connection& connection, const std::string& query) {
    return std::make_unique<ado::ReadAheadCursor>(connection.openForwardCursor(query), 7, 2);
}

TEST_P(ForwardCursorTest, ReadAheadGivesTheRowsAndValuesOfTheCursorItWraps) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    fillRows(*connection, 1234);
    const std::string query = "SELECT id, name, amount, day FROM t ORDER BY id";
    std::vector<std::vector<Variant>> expected;
    std::vector<ado::FieldInfo> fields;
    {
        auto plain = connection->openForwardCursor(query);
        fields = plain->fields();
        while (plain->moveNext()) expected.push_back(plain->values());
    }
    ASSERT_EQ(expected.size(), 1234u);

    auto cursor = readAhead(*connection, query);
    ASSERT_EQ(cursor->fields().size(), 4u);
    EXPECT_EQ(cursor->fields()[2].name, "amount");
    EXPECT_EQ(cursor->fields()[2].type, fields[2].type);
    std::size_t rows = 0;
    while (cursor->moveNext()) {
        ASSERT_LT(rows, expected.size());
        for (std::size_t i = 0; i < 4; ++i) {
            const Variant& value = cursor->values()[i];
            EXPECT_EQ(value.type(), expected[rows][i].type()) << "row " << rows << " field " << i;
            EXPECT_EQ(value.textOrEmpty(), expected[rows][i].textOrEmpty()) << "row " << rows << " field " << i;
        }
        ++rows;
    }
    EXPECT_EQ(rows, expected.size());
    EXPECT_FALSE(cursor->moveNext());
    EXPECT_FALSE(readAhead(*connection, "SELECT id FROM t WHERE 1 = 2")->moveNext());
}

// The kind of value that a forward cursor on an ODBC driver gives for each fixture column:
// whole numbers of any size as LongLong, and the kind of the field's type for the others (the
// SQLite3 driver describes a NUMERIC column as one of real numbers).
automation::VarType cursorKindOf(Source source, int column) {
    using automation::VarType;
    static constexpr VarType kinds[ado::testing::kFixtureColumns] = {
        VarType::LongLong, VarType::LongLong, VarType::LongLong, VarType::Decimal, VarType::Double,
        VarType::Date,     VarType::Date,     VarType::String,   VarType::String,  VarType::ByteArray};
    if (source == Source::OdbcSqlite && column == 3) return VarType::Double;
    return kinds[column];
}

// Every fixture type reads as written, of its kind, through the cursor, and the read-ahead
// cursor gives the same values: its blocks of 7 rows go round, so each place it fills again
// held a value of another length, or NULL, before (texts of 70,000 bytes among short ones).
TEST_P(ForwardCursorTest, EveryTypeReadsAsWrittenAlsoReadAhead) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    ado::testing::createFixture(*connection, GetParam());
    const bool odbc = GetParam() != Source::Desktop;
    std::vector<std::vector<Variant>> plain;
    {
        auto cursor = connection->openForwardCursor(ado::testing::kFixtureQuery);
        while (cursor->moveNext()) {
            const int row = static_cast<int>(plain.size()) + 1;
            for (int column = 0; column < ado::testing::kFixtureColumns; ++column) {
                const Variant& value = cursor->value(static_cast<std::size_t>(column));
                ASSERT_TRUE(ado::testing::sameValue(ado::testing::expectedValue(row, column), value, column))
                    << "row " << row << ", column " << column;
                if (odbc && !value.isNull()) {
                    ASSERT_EQ(value.type(), cursorKindOf(GetParam(), column)) << "column " << column;
                }
            }
            plain.push_back(cursor->values());
        }
    }
    ASSERT_EQ(plain.size(), static_cast<std::size_t>(ado::testing::kFixtureRows));

    auto cursor = readAhead(*connection, ado::testing::kFixtureQuery);
    std::size_t rows = 0;
    for (; cursor->moveNext(); ++rows) {
        ASSERT_LT(rows, plain.size());
        ASSERT_EQ(cursor->values(), plain[rows]) << "row " << rows + 1;
    }
    EXPECT_EQ(rows, plain.size());
}

// A column the database cannot compute at the row of the id, in the fixture's table t.
std::string failingAt(Source source, int id) {
    const std::string at = std::to_string(id);
    if (source == Source::Postgres) return "1 / (id - " + at + ")";
    if (source == Source::MariaDb) return "(SELECT 1 UNION ALL SELECT 2 FROM DUAL WHERE t.id = " + at + ")";
    return "CASE WHEN id = " + at + " THEN abs(-9223372036854775807 - 1) ELSE id END";
}

// A value the database cannot compute at row 1500: the rows before it (as many as the driver
// gave before its failure) come in order, the failure is raised where the reader reaches it,
// and no row follows.
TEST_P(ForwardCursorTest, ReadAheadRaisesAFailureAfterTheRowsBeforeIt) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    fillRows(*connection, 2000);
    const std::string failing = failingAt(GetParam(), 1500);
    std::unique_ptr<ado::ForwardCursor> cursor;
    int rows = 0;
    EXPECT_THROW(
        {
            cursor = readAhead(*connection, "SELECT id, " + failing + " FROM t ORDER BY id");
            while (cursor->moveNext()) {
                ASSERT_EQ(cursor->values()[0].toInt32(), rows + 1);
                ++rows;
            }
        },
        automation::EngineError);
    EXPECT_LT(rows, 1500);
    if (cursor) {
        EXPECT_FALSE(cursor->moveNext());
    }
    cursor.reset();
    EXPECT_EQ(connection->execute("SELECT COUNT(*) FROM t")->fields()[0].value().toInt32(), 2000);
}

// A reader that stops early ends the reading thread, which waits for room, and the
// connection serves the next statement.
TEST_P(ForwardCursorTest, ReadAheadLeftPartWayEndsItsReading) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    fillRows(*connection, 1500);
    for (const int taken : {0, 3, 20}) {
        auto cursor = readAhead(*connection, "SELECT id, name FROM t ORDER BY id");
        for (int i = 0; i < taken; ++i) ASSERT_TRUE(cursor->moveNext());
    }
    EXPECT_EQ(connection->execute("SELECT COUNT(*) FROM t")->fields()[0].value().toInt32(), 1500);
}

// Walks the forward-only recordset to its end beside the client-side one, value by value; the
// rows walked.
int walkBeside(ado::Recordset& forward, ado::Recordset& expected) {
    int rows = 0;
    for (; !forward.eof(); forward.moveNext(), expected.moveNext(), ++rows) {
        EXPECT_FALSE(expected.eof()) << "row " << rows;
        if (expected.eof()) break;
        for (std::size_t i = 0; i < forward.fields().count(); ++i) {
            if (forward.fields()[i].value() == expected.fields()[i].value()) continue;
            ADD_FAILURE() << "row " << rows << " field " << i << ": " << forward.fields()[i].value().textOrEmpty()
                          << " against " << expected.fields()[i].value().textOrEmpty();
            return rows;
        }
    }
    return rows;
}

// A recordset opened with a server-side, forward-only cursor walks the rows a client-side
// recordset of the same query holds, holding one at a time; what needs the other rows is
// refused with ADO's error, never answered from the one row it holds.
TEST_P(ForwardCursorTest, ForwardOnlyRecordsetWalksTheRowsOfAClientSideOne) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    fillRows(*connection, 2345);
    const std::string query = "SELECT id, name, amount, day FROM t ORDER BY id";
    auto expected = ado::Recordset::create();
    expected->open(query, connection);
    ASSERT_EQ(expected->recordCount(), 2345);

    auto forward = ado::Recordset::create();
    forward->setCursorLocation(ado::adUseServer);
    forward->setCursorType(ado::adOpenForwardOnly);
    forward->open(query, connection);
    EXPECT_EQ(forward->recordCount(), -1);
    ASSERT_EQ(forward->fields().count(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(forward->fields()[i].type(), expected->fields()[i].type()) << "field " << i;
        EXPECT_EQ(forward->fields()[i].definedSize(), expected->fields()[i].definedSize()) << "field " << i;
    }
    forward->moveFirst();  // still on the first row: allowed
    EXPECT_EQ(walkBeside(*forward, *expected), 2345);
    EXPECT_TRUE(expected->eof());
    EXPECT_THROW(forward->moveNext(), automation::EngineError);
    forward->close();

    forward->open(query, connection);
    forward->move(3);
    EXPECT_EQ(forward->fields()[0].value().toInt32(), 4);
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"MoveFirst", [&] { forward->moveFirst(); }},
        {"MovePrevious", [&] { forward->movePrevious(); }},
        {"MoveLast", [&] { forward->moveLast(); }},
        {"Sort", [&] { forward->setSort("id DESC"); }},
        {"Filter", [&] { forward->setFilter("id > 10"); }},
        {"Clone", [&] { forward->clone(); }},
        {"GetString", [&] { forward->getString(); }},
        {"Save", [&] { forward->save(db.file() + ".xml"); }},
        {"change", [&] { forward->fields()[1].setValue(Variant(std::string("x"))); }},
        {"AddNew", [&] { forward->addNew(); }},
    };
    for (const auto& [what, action] : refused) {
        SCOPED_TRACE(what);
        EXPECT_THROW(action(), automation::EngineError);
        EXPECT_EQ(forward->fields()[0].value().toInt32(), 4) << "the current row stays";
    }
    forward->close();
    forward->open("SELECT id FROM t WHERE 1 = 2", connection);
    EXPECT_TRUE(forward->bof());
    EXPECT_TRUE(forward->eof());
    forward->close();
    EXPECT_EQ(connection->execute("SELECT COUNT(*) FROM t")->fields()[0].value().toInt32(), 2345);
}

// A forward-only recordset with a CacheSize above 1 reads its rows ahead in blocks of that
// many: it walks the same rows and values as a client-side recordset, across many blocks, and
// a failure of the database comes where the walk reaches it, after the rows before it.
TEST_P(ForwardCursorTest, ForwardOnlyRecordsetReadAheadWalksTheSameRows) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    fillRows(*connection, 1500);
    const std::string query = "SELECT id, name, amount, day FROM t ORDER BY id";
    const auto forwardOnly = [&](std::int32_t cacheSize) {
        auto rows = ado::Recordset::create();
        rows->setCursorLocation(ado::adUseServer);
        rows->setCursorType(ado::adOpenForwardOnly);
        rows->setCacheSize(cacheSize);
        return rows;
    };
    auto expected = ado::Recordset::create();
    expected->open(query, connection);
    auto forward = forwardOnly(7);
    EXPECT_EQ(forward->cacheSize(), 7);
    forward->open(query, connection);
    EXPECT_EQ(walkBeside(*forward, *expected), 1500);
    forward->close();

    const std::string failing = failingAt(GetParam(), 1200);
    auto broken = forwardOnly(7);
    int rows = 0;
    EXPECT_THROW(
        {
            broken->open("SELECT id, " + failing + " FROM t ORDER BY id", connection);
            for (; !broken->eof(); broken->moveNext()) ASSERT_EQ(broken->fields()[0].value().toInt32(), ++rows);
        },
        automation::EngineError);
    EXPECT_LT(rows, 1200);
    broken.reset();
    EXPECT_EQ(connection->execute("SELECT COUNT(*) FROM t")->fields()[0].value().toInt32(), 1500);
    EXPECT_THROW(forwardOnly(0), automation::EngineError);
}

INSTANTIATE_TEST_SUITE_P(Sources, ForwardCursorTest,
                         ::testing::Values(Source::Desktop, Source::OdbcSqlite, Source::Postgres, Source::MariaDb),
                         [](const auto& info) { return ado::testing::sourceName(info.param); });

}  // namespace
