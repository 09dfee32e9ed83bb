// For every column type of a fixture table on each test server, the target type chosen from
// the provider types that the server's driver reports creates a column that holds the
// column's values.
#include "types/create_table_text.h"
#include "types/provider_types_rowset.h"
#include "types/target_type_choice.h"
#include "zelk/blank_trimming.h"
#include "zelk/sql_keyword_search.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/schema.h"

#include "test_services.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelk;
using tarnwick::testing::Server;

namespace {

struct Fixture {
    Server server;
    std::string columns;            // of the source table, after "id integer"
    std::vector<std::string> rows;  // values lists, after the id
};

// The tests pick their entry by position, so the order SQLite, PostgreSQL, MariaDB must stay. Each
// entry has one row of values and one of nulls, and a values list must hold as many items as the
// column list.
const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all = {
        {Server::Sqlite,
         "i integer, bi bigint, d double, n numeric(12,2), s varchar(50), c char(10), t text, dt date, tm time, "
         "ts timestamp, bl blob",
         {"7, 9007199254740993, 1.25, 1234567.89, 'K\xC3\xB6ln', 'abc', 'long text', '2024-02-29', '13:14:15', "
          "'2024-02-29 13:14:15', x'00FF10'",
          "null, null, null, null, null, null, null, null, null, null, null"}},
        {Server::Postgres,
         "b boolean, si smallint, i integer, bi bigint, r real, d double precision, n numeric(12,2), "
         "s varchar(50), c char(10), t text, dt date, tm time, ts timestamp, by bytea, u uuid",
         {"true, -32768, 2147483647, -9223372036854775808, 1.5, 2.718281828459045, 1234567890.12, "
          "'K\xC3\xB6ln', 'abc', repeat('x', 5000), '2024-02-29', '13:14:15', '2024-02-29 13:14:15', "
          "'\\x00ff10'::bytea, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'",
          "null, null, null, null, null, null, null, null, null, null, null, null, null, null, null"}},
        {Server::MariaDb,
         "b tinyint(1), si smallint, i int, bi bigint, r float, d double, n decimal(12,2), s varchar(50), "
         "c char(10), t text, dt date, tm time, ts datetime, bl blob, vb varbinary(20), ui int unsigned",
         {"1, -32768, 2147483647, -9223372036854775808, 1.5, 2.718281828459045, 1234567890.12, 'K\xC3\xB6ln', "
          "'abc', repeat('x', 5000), '2024-02-29', '13:14:15', '2024-02-29 13:14:15', repeat(x'00FF', 600), "
          "x'0102', 4294967295",
          "null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null"}},
    };
    return all;
}

std::string tableName(const std::string& part) { return tarnwick::testing::uniqueName("zt_" + part); }

// Compares by meaning, since a fallback type may return a value in another form than the source.
// The order of the tests matters: nulls are settled first so that no later conversion meets one,
// and bytes and dates come before numbers and text.
bool sameValue(const automation::Variant& source, const automation::Variant& copy) {
    if (source.isNull() || copy.isNull()) return source.isNull() && copy.isNull();
    if (source.type() == automation::VarType::ByteArray || copy.type() == automation::VarType::ByteArray)
        return source.toBytes() == copy.toBytes();
    // Dates count in days, so 1/86400 is one second; a difference below that, such as rounding in
    // a text copy, is accepted.
    if (source.type() == automation::VarType::Date || copy.type() == automation::VarType::Date)
        return std::fabs(source.toDate() - copy.toDate()) < 1.0 / 86400;
    // Either reading is enough: decimal texts that differ only in form, such as 1.5 and 1.50,
    // still agree as doubles.
    if (source.isNumberKind() && automation::IsNumeric(copy))
        return source.toDecimal().toString() == copy.toDecimal().toString() || source.toDouble() == copy.toDouble();
    // Blanks are trimmed on both sides because a char(10) column may return abc padded to ten
    // characters.
    return TrimBlankChars(source.textOrEmpty()) == TrimBlankChars(copy.textOrEmpty());
}

// Reads the first column of every row into memory, in the order the query gives; a query without
// rows gives an empty list.
std::vector<automation::Variant> columnValues(ado::Connection& connection, const std::string& query) {
    std::vector<automation::Variant> values;
    auto rows = connection.execute(query);
    for (; !rows->eof(); rows->moveNext()) values.push_back(rows->fields()[std::size_t{0}].value());
    return values;
}

// Builds the source table, then copies each column by itself through a new table of the chosen
// type and compares what comes back. One column per table keeps a bad choice from hiding behind
// the others.
void checkEveryColumnType(const tarnwick::testing::DataSource& source, const Fixture& fixture) {
    ado::Connection connection;
    connection.open(source.odbcConnectionString());
    const ProviderTypeList types = ProviderTypesOf(*connection.openSchema(ado::adSchemaProviderTypes));
    ASSERT_FALSE(types.empty());

    const std::string src = tableName("src");
    connection.execute("drop table if exists " + src);
    connection.execute("create table " + src + " (id integer, " + fixture.columns + ")");
    // Ids count from 1 in the order of the fixture's rows; the copies get the same ids, so sorting
    // by id pairs each copy with its source.
    for (std::size_t i = 0; i < fixture.rows.size(); ++i)
        connection.execute("insert into " + src + " values (" + std::to_string(i + 1) + ", " + fixture.rows[i] + ")");

    auto sourceRows = connection.execute("select * from " + src + " order by id");
    // Field 0 is the id, which the test adds itself, so the walk starts at 1.
    for (std::size_t f = 1; f < sourceRows->fields().count(); ++f) {
        const ado::Field& field = sourceRows->fields()[f];
        // The column is described from the field as the driver reports it, not from the fixture's
        // text, so the choice sees what a real copy would see.
        SourceColumn column = SourceColumnOf(field);
        const std::string chosen = ChooseTargetType(types, column);
        // Names the field, its reported type and the chosen type in each failure below, since the
        // loop covers many columns.
        SCOPED_TRACE(field.name() + " (ADO type " + std::to_string(field.type()) + ") as " + chosen);
        const std::string dst = tableName("dst");
        connection.execute("drop table if exists " + dst);
        connection.execute("create table " + dst + " (id integer, v " + chosen + ")");
        const auto original = columnValues(connection, "select " + field.name() + " from " + src + " order by id");
        // The new table is empty; this recordset is opened only to add rows through it. Values
        // thus travel as Variants and not as SQL text, which would need quoting for each type.
        auto target = connection.execute("select id, v from " + dst);
        for (std::size_t r = 0; r < original.size(); ++r) {
            target->addNew();
            target->fields()[std::size_t{0}].setValue(automation::Variant(static_cast<std::int32_t>(r + 1)));
            target->fields()[std::size_t{1}].setValue(original[r]);
            target->update();
        }
        // Rows still pending in a batch are written here, so this must come before the values are
        // read back.
        target->updateBatch();
        const auto copied = columnValues(connection, "select v from " + dst + " order by id");
        // Unequal counts end the check, because the loop below indexes both lists by the same row.
        ASSERT_EQ(original.size(), copied.size());
        for (std::size_t r = 0; r < original.size(); ++r)
            EXPECT_TRUE(sameValue(original[r], copied[r]))
                << "row " << r + 1 << ": " << original[r].textOrEmpty() << " became " << copied[r].textOrEmpty();
        connection.execute("drop table " + dst);
    }
    connection.execute("drop table " + src);
}

}  // namespace

TEST(TargetTypeLiveTest, SqliteColumnsHoldTheirValues) {
    // The server named here must match the fixture at the index below, whose column types and
    // literals are in that server's own dialect.
    TARNWICK_REQUIRE_SOURCE(source, Server::Sqlite);
    checkEveryColumnType(source, fixtures()[0]);
}

TEST(TargetTypeLiveTest, PostgresColumnsHoldTheirValues) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    checkEveryColumnType(source, fixtures()[1]);
}

TEST(TargetTypeLiveTest, MariaDbColumnsHoldTheirValues) {
    TARNWICK_REQUIRE_SOURCE(source, Server::MariaDb);
    checkEveryColumnType(source, fixtures()[2]);
}
