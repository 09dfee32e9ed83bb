// Reading SQL text: markers, describe queries, tokens; type names and buffer types.

#include <gtest/gtest.h>

#include "column_buffer.h"
#include "odbc/sql_types.h"
#include "schema_file.h"
#include "sql_text.h"
#include "vumo_error.h"

#include <sstream>

namespace vumo {
namespace {

// Checks the path from a statement's text to bound columns and a schema file, one stage at a time.
// Describe queries are derived from the columns that markers feed; described types are then
// converted to types the driver lists, and buffers are sized from the result. The last tests turn
// numeric records into text and write schema lines with names escaped for XML. Descriptions and
// type listings are built by hand, so no database connection is opened.
struct DescribeCase {
    const char* statement;
    const char* query;  // null: none
};

// GoogleTest finds this overload through the namespace of DescribeCase and uses it to name a
// failing case by its statement; without it the parameter would be printed as raw bytes.
void PrintTo(const DescribeCase& c, std::ostream* out) { *out << c.statement; }

class DerivedDescribeQueryTest : public ::testing::TestWithParam<DescribeCase> {};

TEST_P(DerivedDescribeQueryTest, DescribesTheColumnsTheMarkersFeed) {
    const auto query = derivedDescribeQuery(GetParam().statement);
    // A null query means the statement must be refused with an empty optional, which is not the
    // same as an empty query text.
    if (GetParam().query == nullptr) {
        EXPECT_EQ(query, std::nullopt);
    } else {
        EXPECT_EQ(query, std::optional<std::string>(GetParam().query));
    }
}

// The derived query is lowercased as a whole, names included, and keeps the blank between the
// table and VALUES, which explains the double blank in the second case. The null cases fail for
// different reasons: a comparison other than equality, no marker at all, an unclosed column list,
// INSERT without INTO, and a statement that writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Statements, DerivedDescribeQueryTest,
    ::testing::Values(DescribeCase{"INSERT INTO Orders(Id, Name) VALUES (?, ?)",
                                   "select id, name from orders where 1=2"},
                      DescribeCase{"insert into t values (?,?)", "select * from t  where 1=2"},
                      DescribeCase{"  DELETE FROM t WHERE a = ? AND b = ?", "select a, b from t where 1=2"},
                      DescribeCase{"update t set a=?, b=? where c=?", "select a, b, c from t where 1=2"},
                      DescribeCase{"update t set x.a =? where [c]= ?", "select x.a, [c] from t where 1=2"},
                      DescribeCase{"DELETE FROM t WHERE a > ?", nullptr}, DescribeCase{"DELETE FROM t", nullptr},
                      DescribeCase{"INSERT INTO t (a, b SELECT ?", nullptr},
                      DescribeCase{"INSERT t VALUES (?)", nullptr},
                      DescribeCase{"SELECT * FROM t WHERE a = ?", nullptr}));

TEST(SqlText, MarkersInsideQuotesDoNotCount) {
    EXPECT_EQ(countOutsideQuotes("a = '?' and b = ?", '?'), 1);
    // The apostrophe inside double quotes does not open a quote of its own; if it did, the two
    // real markers would be hidden.
    EXPECT_EQ(countOutsideQuotes("a = \"it's ?\" and b = ? or c = ?", '?'), 2);
    // An unclosed quote runs to the end of the text.
    EXPECT_EQ(countOutsideQuotes("a = 'unclosed ?", '?'), 0);
    EXPECT_EQ(countOutsideQuotes("", '?'), 0);
    // Bracketed names and line comments hide markers just as quotes do, leaving only the one after
    // c.
    EXPECT_EQ(countOutsideQuotes("UPDATE [a?b] SET c = ? -- or ?\n", '?'), 1);
}

TEST(SqlText, MarkerColumnsNeedAColumnBeforeEachMarker) {
    EXPECT_EQ(markerColumns("a = ? and b=?"), std::optional<std::string>("a, b"));
    EXPECT_EQ(markerColumns("a > ?"), std::nullopt);
    EXPECT_EQ(markerColumns("= ?"), std::nullopt);
    EXPECT_EQ(markerColumns("?"), std::nullopt);
    // Text without markers gives no value rather than an empty list.
    EXPECT_EQ(markerColumns("no markers"), std::nullopt);
}

TEST(SqlText, TokensAreCutAtRunsOfDelimiters) {
    EXPECT_EQ(splitTokens("SQLTables(TABLE)", " (,)"), (std::vector<std::string>{"SQLTables", "TABLE"}));
    EXPECT_EQ(splitTokens("  SQLForeignKeys( orders , x )", " (,)"),
              (std::vector<std::string>{"SQLForeignKeys", "orders", "x"}));
    // Delimiters at either end or side by side produce no empty tokens, so text made only of them
    // gives an empty list.
    EXPECT_TRUE(splitTokens("(( ,))", " (,)").empty());
}

TEST(SqlTypes, NamesAndLongTypes) {
    EXPECT_EQ(odbc::sqlTypeName(12), "SQL_VARCHAR");
    EXPECT_EQ(odbc::sqlTypeName(-402), "BLOB");
    EXPECT_EQ(odbc::sqlTypeName(-401), "CLOB");
    EXPECT_EQ(odbc::sqlTypeName(93), "SQL_UNKNOWN_TYPE");
    for (int type : {-1, -4, -10, -98, -99, -401, -402}) EXPECT_TRUE(odbc::isLongType(type)) << type;
    for (int type : {1, 12, -2, -3, 4, 11}) EXPECT_FALSE(odbc::isLongType(type)) << type;
}

// Builds a driver's type listing in which only the type code varies, the other fields being
// fillers, so the conversions below are decided by the codes alone.
std::vector<DataTypeInfo> driverListing(std::initializer_list<int32_t> types) {
    std::vector<DataTypeInfo> list;
    for (int32_t type : types) list.push_back(DataTypeInfo{"t", type, 0, "", "", 0, 0});
    return list;
}

TEST(SqlTypes, ConvTypeWidensToWhatTheDriverLists) {
    int32_t size = 0;
    // A bit column (-7) is widened even when the driver lists -7 itself: to -6 if that is listed,
    // otherwise to 4 in the next case.
    EXPECT_EQ(convType(ColumnDescription{"b", -7, 1, 0, 0}, size, driverListing({-7, -6, 4})), -6);
    EXPECT_EQ(convType(ColumnDescription{"b", -7, 1, 0, 0}, size, driverListing({-7, 4})), 4);
    EXPECT_EQ(convType(ColumnDescription{"f", 6, 15, 0, 0}, size, driverListing({8})), 8);
    EXPECT_EQ(convType(ColumnDescription{"i", 4, 10, 0, 0}, size, driverListing({4})), 4);
    // Type 103 becomes character data (1), and the size comes back through the reference as the
    // described 12.
    EXPECT_EQ(convType(ColumnDescription{"iv", 103, 12, 0, 0}, size, driverListing({4, 8})), 1);
    EXPECT_EQ(size, 12);
}

TEST(ColumnBuffers, ShapesFollowTheDescribedTypes) {
    std::vector<ColumnDescription> columns = {{"c", 12, 30, 0, 0}, {"n", 2, 10, 2, 0}, {"n0", 3, 0, 0, 0},
                                              {"d", 9, 10, 0, 0},  {"i", 4, 10, 0, 0}, {"ts", 11, 19, 0, 0},
                                              {"b", -7, 1, 0, 0}};
    const auto buffers = makeColumnBuffers(3, columns, driverListing({4, 11, 5}));
    ASSERT_EQ(buffers.size(), 7u);
    EXPECT_EQ(buffers[0].typeTag(), 12);
    // A character column of 30 gets one more byte for the terminator.
    EXPECT_EQ(buffers[0].width(), 31);
    EXPECT_EQ(buffers[1].typeTag(), 1);
    EXPECT_EQ(buffers[1].width(), 15);
    // A described size of 0 still gets a usable width, 41, instead of an empty buffer.
    EXPECT_EQ(buffers[2].width(), 41);
    EXPECT_EQ(buffers[3].width(), 12);
    EXPECT_EQ(buffers[4].typeTag(), 4);
    EXPECT_EQ(buffers[4].elementSize(), 4u);
    EXPECT_EQ(buffers[5].elementSize(), sizeof(SQL_TIMESTAMP_STRUCT));
    EXPECT_EQ(buffers[6].typeTag(), 5);
    // The column descriptions are changed in place, so the caller's list must be modifiable and
    // afterwards holds the converted types. Here -7 became 5, although 4 stands first in the
    // listing.
    EXPECT_EQ(columns[6].sqlType, 5) << "the converted tag replaces the type";
    EXPECT_EQ(buffers[0].rows(), 3);

    std::vector<ColumnDescription> withLong = {{"i", 4, 10, 0, 0}, {"memo", -1, 0, 0, 0}};
    try {
        makeColumnBuffers(1, withLong, driverListing({4}));
        ADD_FAILURE() << "a long column must be refused";
    } catch (const VumoError& error) {
        EXPECT_EQ(error.code(), -22);
    }
}

TEST(ColumnBuffers, TheSingleRowFormLeavesLongColumnsOut) {
    std::vector<ColumnDescription> columns = {
        {"i", 4, 10, 0, 0}, {"memo", -1, 0, 0, 0}, {"pic", -4, 0, 0, 0}, {"name", 12, 20, 0, 0}};
    EXPECT_EQ(countLongColumns(columns), 2);
    const auto buffers = makeRowBuffers(columns, driverListing({4}));
    ASSERT_EQ(buffers.size(), 4u);
    // The list keeps one slot per column, empty for the long ones, so a column's index is also its
    // buffer's index; each slot must be tested before use.
    EXPECT_TRUE(buffers[0] && buffers[3]);
    EXPECT_FALSE(buffers[1] || buffers[2]);
    EXPECT_EQ(buffers[3]->rows(), 1);
    EXPECT_EQ(buffers[3]->width(), 21);
}

TEST(ColumnBuffers, ATextOrBinaryValueBeyondItsElementIsSeenAsCut) {
    ColumnBuffer text(2, 5, 12), binary(2, 5, -3);
    // Both buffers have elements of 5 bytes. Text must leave room for its terminator, so a length
    // of 4 is the longest that fits, while binary data may fill all 5. SQL_NO_TOTAL means the
    // driver could not tell the full length, which counts as cut.
    text.indicator(0) = 4;
    text.indicator(1) = 5;
    binary.indicator(0) = 5;
    binary.indicator(1) = SQL_NO_TOTAL;
    EXPECT_FALSE(text.truncated(0));
    EXPECT_TRUE(text.truncated(1)) << "5 characters and the terminator need 6 bytes";
    EXPECT_FALSE(binary.truncated(0));
    EXPECT_TRUE(binary.truncated(1));
    EXPECT_EQ(binary.cType(), SQL_C_BINARY) << "binary values are bound as bytes, whole";
}

SQL_NUMERIC_STRUCT numeric(unsigned long long value, int scale, bool negative) {
    SQL_NUMERIC_STRUCT record{};
    record.precision = 38;
    record.scale = static_cast<SQLSCHAR>(scale);
    record.sign = negative ? 0 : 1;
    // ODBC stores the magnitude with its lowest byte first: 300 becomes 0x2C, then 0x01. The
    // zeroed record supplies the remaining bytes, and a 64-bit value fills at most 8 of the 16.
    for (int i = 0; value != 0; ++i, value >>= 8) record.val[i] = static_cast<SQLCHAR>(value & 0xff);
    return record;
}

TEST(ColumnBuffers, NumericRecordsAsText) {
    EXPECT_EQ(numericRecordText(numeric(125, 1, false)), "12.5");
    // A scale larger than the number of digits is padded with zeros after the point: 12 at scale 4
    // is 0.0012.
    EXPECT_EQ(numericRecordText(numeric(12, 4, true)), "-0.0012");
    EXPECT_EQ(numericRecordText(numeric(0, 0, false)), "0");
    EXPECT_EQ(numericRecordText(numeric(1234567890123456789ull, 2, false)), "12345678901234567.89");
    // A negative scale multiplies instead: 5 at scale -2 is 5 times 100.
    EXPECT_EQ(numericRecordText(numeric(5, -2, false)), "500");
}

TEST(SchemaFile, NamesCarryTwoDigitsAtLeast) {
    EXPECT_EQ(resultSchemaFileName("/tmp/t/", 3, 0, 2), "/tmp/t/VUMO_03_00_02.XML");
    EXPECT_EQ(resultSchemaFileName("/tmp/t/", 12, 7, 11), "/tmp/t/VUMO_12_07_11.XML");
    // Two digits are a minimum, not a limit, so 100 is written in full. The folder is put in front
    // as given and must bring its own closing slash.
    EXPECT_EQ(resultSchemaFileName("", 12, 7, 100), "VUMO_12_07_100.XML");
}

TEST(SchemaFile, EveryTypeHasItsLineAndOthersAreRefused) {
    std::ostringstream out;
    writeDataTypeLine(out, ColumnDescription{"f", 8, 15, 0, 0});
    EXPECT_EQ(out.str(),
              "     <s:datatype dt:type='float' dt:maxLength='8' rs:precision='15' rs:fixedlength='true' />\r\n");
    // Empties the stream, so the next search sees only the second line.
    out.str("");
    writeDataTypeLine(out, ColumnDescription{"n", 2, 0, 0, 0});
    EXPECT_NE(out.str().find("rs:scale='0' rs:precision='0' rs:fixedlength='false'"), std::string::npos);
    try {
        writeDataTypeLine(out, ColumnDescription{"x", 93, 0, 0, 0});
        ADD_FAILURE() << "type 93 has no line";
    } catch (const VumoError& error) {
        EXPECT_EQ(error.code(), -12);
        // The text names type 93 although only the code is passed, so the detail is remembered
        // from the error just raised and must be read after it.
        EXPECT_EQ(renderErrorText(-12), "Unknown data type 93 in CreateXMLFile.");
    }
}

TEST(SchemaFile, NamesThatWouldBreakTheXmlAreEscaped) {
    std::ostringstream out;
    writeSchemaHead(out, {ColumnDescription{"a&b<c\"", 4, 10, 0, 0}, ColumnDescription{"", 4, 10, 0, 0}});
    // Each special character is escaped exactly once; replacing the ampersand after the others
    // would turn &lt; into &amp;lt;.
    EXPECT_NE(out.str().find("name='a&amp;b&lt;c&quot;' rs:number='1'"), std::string::npos) << out.str();
    // A column without a name is called after its position, counted from 1 and padded to two
    // digits.
    EXPECT_NE(out.str().find("name='fld02' rs:number='2'"), std::string::npos);
}

}  // namespace
}  // namespace vumo
