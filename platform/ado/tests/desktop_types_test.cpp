// Field types that the desktop-database provider gives for SQLite's declared column types,
// and the values it gives for what the columns hold.

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/vb_date.h"
#include "connection_sources.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ado::testing::Source;
using automation::Variant;

// Creates one table with a column per case and selects from it while it is empty, so the field
// types can come from the declarations alone, with no stored value to influence them.
TEST(DesktopTypes, DeclaredTypesGiveAdoTypes) {
    struct Case {
        const char* declared;
        ado::DataType type;
        std::int32_t size;  // 0: not checked
        bool isLong;
    };
    const Case cases[] = {
        {"INTEGER", ado::adInteger, 0, false},         {"INT", ado::adInteger, 0, false},
        {"BIGINT", ado::adBigInt, 0, false},           {"REAL", ado::adDouble, 0, false},
        {"DOUBLE PRECISION", ado::adDouble, 0, false}, {"FLOAT", ado::adDouble, 0, false},
        {"NUMERIC(12,3)", ado::adNumeric, 0, false},   {"DECIMAL", ado::adNumeric, 0, false},
        {"VARCHAR(35)", ado::adVarWChar, 35, false},   {"CHAR(2)", ado::adVarWChar, 2, false},
        {"TEXT", ado::adVarWChar, 0, false},           {"CLOB", ado::adLongVarWChar, 0, true},
        {"MEMO", ado::adLongVarWChar, 0, true},        {"LONGTEXT", ado::adLongVarWChar, 0, true},
        {"BLOB", ado::adLongVarBinary, 0, true},       {"DATE", ado::adDBTimeStamp, 0, false},
        {"DATETIME", ado::adDBTimeStamp, 0, false},    {"TIMESTAMP", ado::adDBTimeStamp, 0, false},
        {"BOOLEAN", ado::adBoolean, 0, false},
    };
    ado::testing::TestDatabase db(Source::Desktop);
    auto connection = db.connect();
    std::string columns;
    // Column i is named after its case (c0 INTEGER, c1 INT and so on) and field i is compared with
    // case i below, so the order of the cases is also the order of the columns.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        columns += (i ? ", c" : "c") + std::to_string(i) + " " + cases[i].declared;
    connection->execute("CREATE TABLE typed (" + columns + ")");
    auto rows = connection->execute("SELECT * FROM typed");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& field = rows->fields()[i];
        EXPECT_EQ(field.type(), cases[i].type) << cases[i].declared;
        EXPECT_EQ((field.attributes() & ado::adFldLong) != 0, cases[i].isLong) << cases[i].declared;
        if (cases[i].size) {
            EXPECT_EQ(field.definedSize(), cases[i].size) << cases[i].declared;
        }
    }
    // These indexes are positions in the case table: 2 is BIGINT and 6 is NUMERIC(12,3). A case
    // inserted before them shifts the numbers.
    EXPECT_EQ(rows->fields()[2].precision(), 0);  // BIGINT
    EXPECT_EQ(rows->fields()[6].precision(), 12);
    EXPECT_EQ(rows->fields()[6].numericScale(), 3);
}

// Writes one row through typed parameters and reads it twice: once with the date cast to text, to
// see what is stored, and once plainly, to see what the provider makes of it.
TEST(DesktopTypes, ValuesComeInTheFieldTypeAndDatesAreStoredAsIsoText) {
    ado::testing::TestDatabase db(Source::Desktop);
    auto connection = db.connect();
    connection->execute("CREATE TABLE v (d DATETIME, n NUMERIC(8,2), b BOOLEAN, t TEXT)");
    ado::Command insert;
    insert.setActiveConnection(connection);
    insert.setCommandText("INSERT INTO v (d, n, b, t) VALUES (?, ?, ?, ?)");
    const double when = automation::dateFromParts({2023, 12, 31, 23, 59, 58});
    // The values bind to the question marks by position, so they must stay in the order d, n, b,
    // t.
    insert.execute(nullptr,
                   {Variant::date(when), Variant(*automation::Decimal::parse("1234.56")), Variant(true), Variant("x")});
    // The cast leaves the result without a declared type, so the stored text comes through instead
    // of a date.
    auto stored = connection->execute("SELECT CAST(d AS TEXT) AS d, b FROM v");
    EXPECT_EQ(stored->fields()["d"].value().toString(), "2023-12-31 23:59:58");
    auto rows = connection->execute("SELECT d, n, b, t FROM v");
    EXPECT_EQ(rows->fields()["d"].value().type(), automation::VarType::Date);
    // The moment went through text and back, so the comparison allows for the last bits of the
    // double.
    EXPECT_DOUBLE_EQ(rows->fields()["d"].value().toDate(), when);
    EXPECT_EQ(rows->fields()["n"].value().toString(), "1234.56");
    EXPECT_TRUE(rows->fields()["b"].value().toBool());
}

// SQLite lets a column hold what its declared type does not say: the field then takes a type
// that holds every value instead of failing or cutting them.
TEST(DesktopTypes, ColumnsWhoseValuesDoNotFitTheirDeclaredTypeAreWidened) {
    ado::testing::TestDatabase db(Source::Desktop);
    auto connection = db.connect();
    connection->execute("CREATE TABLE odd (i INTEGER, d DATE, x INTEGER, s VARCHAR(3))");
    // SQLite accepts this row as it is: 5000000000 is above the 32-bit limit of 2147483647, and
    // neither the text in d and x nor the length of s is refused.
    connection->execute("INSERT INTO odd VALUES (5000000000, 'not a date', 'text in an integer column', 'longer')");
    auto whole = connection->execute("SELECT s FROM odd");
    EXPECT_EQ(whole->fields()["s"].value().toString(), "longer");
    // The size follows the value: 'longer' has 6 characters where the declaration allows 3.
    EXPECT_EQ(whole->fields()["s"].definedSize(), 6);
    // The last three columns are expressions with no declared type. Here i + 1 is 5000000001,
    // which needs adBigInt, and 'lit' is text; the NULL column offers no value to type it by, so
    // just its being Null is checked.
    auto rows = connection->execute("SELECT i, d, x, i + 1 AS expr, 'lit' AS lit, NULL AS empty_value FROM odd");
    EXPECT_EQ(rows->fields()["i"].type(), ado::adBigInt);
    EXPECT_EQ(rows->fields()["i"].value().toInt64(), 5000000000LL);
    EXPECT_EQ(rows->fields()["d"].type(), ado::adVarWChar);
    EXPECT_EQ(rows->fields()["d"].value().toString(), "not a date");
    EXPECT_EQ(rows->fields()["x"].value().toString(), "text in an integer column");
    EXPECT_EQ(rows->fields()["expr"].type(), ado::adBigInt);
    EXPECT_EQ(rows->fields()["lit"].type(), ado::adVarWChar);
    EXPECT_TRUE(rows->fields()["empty_value"].value().isNull());
}

// The rows are kept as they are read, typed by the declared types (an expression's by its
// first value); a value that does not fit, however late it comes, types its column by all the
// values, as a column that holds it from the first row is typed.
TEST(DesktopTypes, AValueThatDoesNotFitLateInTheRowsTypesItsColumnByAllValues) {
    ado::testing::TestDatabase db(Source::Desktop);
    auto connection = db.connect();
    connection->execute("CREATE TABLE late (id INTEGER, n INTEGER, d DATETIME)");
    // The condition is tested on the previous i, so i = 2999 still produces 3000 and the table
    // gets exactly 3000 rows.
    connection->execute(
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 3000) "
        "INSERT INTO late SELECT i, i, '2024-01-02 03:04:05' FROM s");
    // Spoils the last row alone: 2999 values that fit are read first, and the ORDER BY id in the
    // queries keeps the misfit at the end.
    connection->execute("UPDATE late SET n = 'three thousand', d = 'never' WHERE id = 3000");
    struct Case {
        const char* select;
        ado::DataType type;
        const char* first;
        const char* last;
    };
    // The first two queries end in a misfit and become text, including their early values. In the
    // third, 1000000 fits 32 bits, but the product passes 2147483647 from id 2148 on, so the
    // column must end as adBigInt. The fourth has no misfit and stays adInteger, which shows that
    // many rows alone do not widen a column.
    for (const Case& c : std::vector<Case>{
             {"SELECT n AS v FROM late ORDER BY id", ado::adVarWChar, "1", "three thousand"},
             {"SELECT d AS v FROM late ORDER BY id", ado::adVarWChar, "2024-01-02 03:04:05", "never"},
             {"SELECT id * 1000000 AS v FROM late ORDER BY id", ado::adBigInt, "1000000", "3000000000"},
             {"SELECT id AS v FROM late ORDER BY id", ado::adInteger, "1", "3000"},
         }) {
        auto rows = connection->execute(c.select);
        EXPECT_EQ(rows->fields()["v"].type(), c.type) << c.select;
        EXPECT_EQ(rows->recordCount(), 3000) << c.select;
        // Comparing as text lets one table of cases serve numbers, dates and strings. This check
        // relies on the recordset standing on its first row after execute, so it has to come
        // before moveLast.
        EXPECT_EQ(rows->fields()["v"].value().toString(), c.first) << c.select;
        rows->moveLast();
        EXPECT_EQ(rows->fields()["v"].value().toString(), c.last) << c.select;
    }
}

}  // namespace
