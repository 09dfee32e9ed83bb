/*
 * Checks, without a database connection, the pure text helpers behind the query box and the
 * conversion of a provider's type list into a display table. The query helpers take a string and
 * give back the text to send, so each case is an input beside its exact output. The schema cases
 * build a rowset in memory, pass it to the conversion and read the resulting table cell by cell.
 * The two schema tests meet at the type names: a code with no name becomes an empty cell.
 */
#include "dbwindow/query_text.h"
#include "common/store/ado_helpers.h"
#include "dbwindow/schema_views.h"

#include "ado/recordset.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// The text before the first colon counts as a prefix only if it is the whole alias name, ignoring
// case and surrounding spaces; the text then goes out unchanged. So "salesman:" still gets "sales:
// " put in front, and a colon inside a quoted literal does not count.
TEST(QueryTextTest, AliasPrefixIsAddedUnlessTheTextBeginsWithTheAliasName) {
    const struct {
        const char* text;
        const char* sent;
    } cases[] = {
        {"select 1", "sales: select 1"},
        {"SALES: select 1", "SALES: select 1"},
        {"  sales : select 1", "  sales : select 1"},
        {"select 'sales: x'", "sales: select 'sales: x'"},
        {"select 'a:b' from t where c = 'sales:'", "sales: select 'a:b' from t where c = 'sales:'"},
        {"salesman: select 1", "sales: salesman: select 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithAliasPrefix(c.text, "sales"), c.sent) << c.text;
}

// Only the word "desc" at the start, in either case and followed by a space or tab, is rewritten;
// other text gives nullopt. The name is upper-cased, and words after it, such as "all", are
// dropped.
TEST(QueryTextTest, OracleDescribeReadsTheDataDictionaryForTheFirstName) {
    const std::string head =
        "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, NULLABLE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME='";
    const std::string tail = "' ORDER BY COLUMN_ID";
    EXPECT_EQ(OracleDescribeQuery("desc emp"), head + "EMP" + tail);
    EXPECT_EQ(OracleDescribeQuery("DESC scott.emp all"), head + "SCOTT.EMP" + tail);
    EXPECT_EQ(OracleDescribeQuery("desc\temp"), head + "EMP" + tail);
    // The quote is doubled so that it stays inside the SQL literal instead of ending it.
    EXPECT_EQ(OracleDescribeQuery("desc o'x"), head + "O''X" + tail);
    EXPECT_EQ(OracleDescribeQuery("describe emp"), std::nullopt);
    EXPECT_EQ(OracleDescribeQuery("select desc from t"), std::nullopt);
}

TEST(QueryTextTest, LongFieldMessageAndSafeFileNames) {
    EXPECT_EQ(OmittedLongFieldsMessage({}), "");
    EXPECT_EQ(OmittedLongFieldsMessage({"A"}), "long var field A will not be retrieved");
    EXPECT_EQ(OmittedLongFieldsMessage({"A", "B"}), "long var fields A, B will not be retrieved");
    EXPECT_EQ(FileNameSafe("sales-2_x"), "sales-2_x");
    // Each character replaced gives one underscore, so the length stays: "../" becomes three, then
    // the space and the second slash one each.
    EXPECT_EQ(FileNameSafe("../a b/c"), "___a_b_c");
    // The quoting function is applied to each column name, while the table name goes in as given.
    EXPECT_EQ(SelectColumnsQuery({"id", "Order Date"}, "t", [](const std::string& n) { return "[" + n + "]"; }),
              "SELECT [id], [Order Date] FROM t");
}

TEST(SchemaViewsTest, AdoTypeNamesCoverTheKnownCodesOnly) {
    EXPECT_EQ(AdoTypeName(2), "SmallInt");
    EXPECT_EQ(AdoTypeName(72), "GUID");
    EXPECT_EQ(AdoTypeName(201), "LongVarChar");
    EXPECT_EQ(AdoTypeName(205), "LongVarBinary");
    for (int unknown : {0, 9, 10, 13, 64, 136, 137, 138, 206}) EXPECT_EQ(AdoTypeName(unknown), "") << unknown;
}

// Values are loaded by position, so each row must follow the order of the names below. The variant
// columns let one column hold text, numbers, booleans or Null.
std::shared_ptr<ado::Recordset> providerTypesRowset(const std::vector<std::vector<automation::Variant>>& rows) {
    auto rowset = ado::Recordset::create();
    for (const char* name : {"TYPE_NAME", "DATA_TYPE", "COLUMN_SIZE", "CREATE_PARAMS", "IS_NULLABLE", "CASE_SENSITIVE",
                             "UNSIGNED_ATTRIBUTE", "MINIMUM_SCALE", "MAXIMUM_SCALE", "IS_LONG", "IS_FIXEDLENGTH",
                             "FIXED_PREC_SCALE", "AUTO_UNIQUE_VALUE"})
        rowset->fields().append(name, ado::adVariant, 0, ado::adFldMayBeNull);
    rowset->open();
    for (const auto& row : rows) rowset->loadRow(row);
    // Loading is followed by a return to the first row, which an empty rowset does not have.
    if (!rows.empty()) rowset->moveFirst();
    return rowset;
}

TEST(SchemaViewsTest, ProviderTypesBecomeThirteenTextColumns) {
    using automation::Variant;
    const Variant null = Variant::null();
    auto rowset = providerTypesRowset({
        {Variant(std::string("text")), Variant(201), Variant(2147483647), null, Variant(true), null, null, null, null,
         Variant(true), Variant(false), Variant(false), null},
        {Variant(std::string("odd")), Variant(136), Variant(8), Variant(std::string("len")), Variant(false),
         Variant(true), Variant(false), Variant(0), Variant(4), Variant(false), Variant(true), Variant(false),
         Variant(true)},
    });
    auto display = ShowProviderTypes(*rowset);
    ASSERT_EQ(display->fields().count(), 13u);
    EXPECT_EQ(display->fields().item(0).name(), "TYPE_NAME");
    EXPECT_EQ(display->fields().item(12).name(), "AUTO_UNIQUE");
    for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(display->fields().item(i).type(), ado::adVarChar);
    EXPECT_EQ(display->fields().item("CREATE_PARAMS").attributes() & ado::adFldMayBeNull, ado::adFldMayBeNull);
    EXPECT_EQ(display->fields().item("NULLABLE").attributes() & ado::adFldMayBeNull, 0);
    ASSERT_EQ(display->recordCount(), 2);
    // Rows are counted from 1 and fields from 0, so text(1, ...) reads the first row loaded above.
    const auto text = [&](std::int64_t row, const char* field) {
        const auto index = static_cast<std::size_t>(display->fields().indexOf(field));
        return display->valueAt(row, index).textOrEmpty();
    };
    EXPECT_EQ(text(1, "TYPE"), "LongVarChar");
    EXPECT_EQ(text(1, "SIZE"), "2147483647");
    EXPECT_EQ(text(1, "NULLABLE"), "Y");
    EXPECT_EQ(text(1, "CASE_SENSITIVE"), "");
    EXPECT_EQ(text(1, "IS_FIXED"), "N");
    EXPECT_EQ(text(2, "TYPE"), "");
    EXPECT_EQ(text(2, "NULLABLE"), "N");
    EXPECT_EQ(text(2, "MIN_SCALE"), "0");
    EXPECT_EQ(text(2, "AUTO_UNIQUE"), "Y");

    // With no types to list, the result still has its full set of columns.
    auto empty = ShowProviderTypes(*providerTypesRowset({}));
    EXPECT_EQ(empty->fields().count(), 13u);
    EXPECT_EQ(empty->recordCount(), 0);
}

}  // namespace
}  // namespace tarnwick
