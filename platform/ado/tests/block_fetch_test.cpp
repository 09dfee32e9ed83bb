// Results are fetched in blocks: every fixture type reads back as written, NULLs and long
// values included, on the rows around the blocks' boundaries too.
#include "ado/connection.h"
#include "ado/recordset.h"
#include "connection_sources.h"
#include "type_fixture.h"

#include <gtest/gtest.h>

namespace {

using ado::testing::createFixture;
using ado::testing::expectedValue;
using ado::testing::kFixtureRows;
using ado::testing::sameValue;
using ado::testing::Source;
using automation::Variant;

class BlockFetchTest : public ::testing::TestWithParam<Source> {};

TEST_P(BlockFetchTest, EveryTypeReadsBackAsWrittenAcrossBlocks) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    createFixture(*connection, GetParam());
    auto rows = connection->execute(
        "SELECT id, small, big, amount, ratio, day, stamp, name, note, data FROM fixture ORDER BY id");
    ASSERT_EQ(rows->recordCount(), kFixtureRows);
    for (int i = 1; i <= kFixtureRows; ++i, rows->moveNext()) {
        ASSERT_FALSE(rows->eof());
        for (int column = 0; column < 10; ++column)
            ASSERT_TRUE(
                sameValue(expectedValue(i, column), rows->fields()[static_cast<std::size_t>(column)].value(), column))
                << "row " << i << ", column " << rows->fields()[static_cast<std::size_t>(column)].name();
    }
    EXPECT_TRUE(rows->eof());
}

// A value read on its own from a row not yet used is the value that the row gives once it is
// read whole (and kept, as Sort and editing need), and it is of its field's kind.
TEST_P(BlockFetchTest, ValuesReadAloneAreThoseOfTheWholeRowAndOfTheirFieldsKinds) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    createFixture(*connection, GetParam());
    auto rows = connection->execute(
        "SELECT id, small, big, amount, ratio, day, stamp, name, note, data FROM fixture ORDER BY id");
    auto& fields = rows->fields();
    for (std::int64_t position = 1; !rows->eof(); rows->moveNext(), ++position) {
        for (std::size_t column = 0; column < 10; ++column) {
            const Variant alone = fields[column].value();
            if (position % 2 == 0) {
                ASSERT_EQ(alone, rows->valueAt(position, column))
                    << "row " << position << ", " << fields[column].name();
            }
            if (alone.isNull()) continue;
            const ado::DataType type = fields[column].type();
            const automation::VarType kind = ado::isBinaryType(type) ? automation::VarType::ByteArray
                                             : ado::isTextType(type) ? automation::VarType::String
                                                                     : ado::valueKindOf(type);
            ASSERT_EQ(alone.type(), kind) << fields[column].name();
        }
    }
    // The even rows, now read whole, and the odd ones, still compact, sort together.
    rows->setSort("id DESC");
    rows->moveFirst();
    EXPECT_EQ(rows->fields()[0].value().toInt64(), kFixtureRows);
    EXPECT_TRUE(sameValue(expectedValue(kFixtureRows, 8), rows->fields()[8].value(), 8));
}

// Read a row at a time (the long column), the MariaDB driver leaves the indicator of a BIT
// value as the NULL of the row before: a value that is there must not read as NULL.
TEST(BlockFetch, AFlagAfterANullRowIsThereOnMariaDb) {
    ADO_REQUIRE_DATABASE(db, Source::MariaDb);
    auto connection = db.connect();
    connection->execute("DROP TABLE IF EXISTS flags", nullptr, ado::adExecuteNoRecords);
    connection->execute("CREATE TABLE flags (id INTEGER, flag BIT, note LONGTEXT)", nullptr, ado::adExecuteNoRecords);
    connection->execute("INSERT INTO flags VALUES (1, 1, 'a'), (2, NULL, NULL), (3, 1, 'c'), (4, 0, NULL)", nullptr,
                        ado::adExecuteNoRecords);
    auto rows = connection->execute("SELECT id, flag, note FROM flags ORDER BY id");
    std::string flags;
    for (; !rows->eof(); rows->moveNext()) {
        const Variant flag = rows->fields()[1].value();
        flags += flag.isNull() ? "N" : flag.toBool() ? "1" : "0";
    }
    EXPECT_EQ(flags, "1N10");
    connection->execute("DROP TABLE flags", nullptr, ado::adExecuteNoRecords);
}

// A value its field's type cannot hold neither fails the read nor arrives changed: its column
// comes as text (a value read before it as the text of its value), a column whose values its
// type holds keeps its type.
TEST(BlockFetchValues, AValueItsFieldTypeCannotHoldComesAsTheServersText) {
    struct Case {
        Source source;
        std::string column;
        std::vector<std::string> values;
        std::vector<std::string> expected;
        bool becomesText;
    };
    const std::vector<Case> cases = {
        {Source::Postgres,
         "numeric(38,20)",
         {"1.5", "123456789012345678.12345678901234567890"},
         {"1.5", "123456789012345678.12345678901234567890"},
         true},
        {Source::Postgres, "numeric", {"'NaN'"}, {"NaN"}, true},
        {Source::Postgres, "time", {"'12:34:56'"}, {"12:34:56"}, false},
        {Source::MariaDb,
         "decimal(65,30)",
         {"12345678901234567890123456789012345.5"},
         {"12345678901234567890123456789012345.500000000000000000000000000000"},
         true},
        {Source::MariaDb, "time", {"'838:59:59'", "'-01:00:00'"}, {"838:59:59", "-01:00:00"}, true},
        {Source::MariaDb, "time", {"'12:34:56'"}, {"12:34:56"}, false},
        {Source::MariaDb, "bigint unsigned", {"18446744073709551615"}, {"18446744073709551615"}, false},
        // psqlODBC gives a date of infinity as today's date in a timestamp and as 0000-00-00 in a
        // text, a date of month or day 0 would carry into the month before, the last
        // microsecond of 9999 into the year 10000: each comes as a text that is no date
        {Source::Postgres, "date", {"'2020-02-29'", "'infinity'"}, {"2020-02-29", "0000-00-00"}, true},
        {Source::Postgres, "date", {"'2020-02-29'"}, {"2020-02-29"}, false},
        // dates read after the column became a text one arrive as their texts as well
        {Source::MariaDb,
         "date",
         {"'2020-03-01'", "'2020-00-00'", "'2020-03-02'"},
         {"2020-03-01", "2020-00-00", "2020-03-02"},
         true},
        {Source::MariaDb,
         "datetime(6)",
         {"'9999-12-31 23:59:59.999999'", "'2020-01-01 10:00:00.25'"},
         {"9999-12-31 23:59:59.999999", "2020-01-01 10:00:00.250"},
         true},
        {Source::MariaDb, "datetime", {"'2020-01-01 10:00:00'"}, {"2020-01-01 10:00:00"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ado::testing::sourceName(c.source) + " " + c.column);
        ADO_REQUIRE_DATABASE(db, c.source);
        auto connection = db.connect();
        connection->execute("CREATE TABLE beyond (id integer, v " + c.column + ")", nullptr, ado::adExecuteNoRecords);
        for (std::size_t i = 0; i < c.values.size(); ++i)
            connection->execute("INSERT INTO beyond VALUES (" + std::to_string(i) + ", " + c.values[i] + ")", nullptr,
                                ado::adExecuteNoRecords);
        auto rows = connection->execute("SELECT v FROM beyond ORDER BY id");
        std::vector<std::string> texts;
        for (; !rows->eof(); rows->moveNext()) texts.push_back(rows->fields()[0].value().toString());
        EXPECT_EQ(texts, c.expected);
        EXPECT_EQ(ado::isTextType(rows->fields()[0].type()), c.becomesText);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, BlockFetchTest,
                         ::testing::Values(Source::OdbcSqlite, Source::Postgres, Source::MariaDb),
                         [](const auto& info) { return ado::testing::sourceName(info.param); });

}  // namespace
