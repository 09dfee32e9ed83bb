/*
 * Checks what JetDB tells about the structure of a SQLite file: tables, indexes, keys, columns,
 * nullability and relations. SetUp makes the file from kCatalogue and opens it; the fixture's
 * tests then ask jdb for a view or a collection and compare its text form with lists written out
 * in full, so the order of the rows counts as much as their contents. The calls of a test share
 * msg, which holds the error text, or "" after a success.
 */
#include "core/catalogues/jet_db.h"

#include "core/catalogues/dao_catalogue.h"

#include "jet_fixture.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"

namespace tarnwick {
namespace {

using automation::Variant;

// A composite key, a rowid key, unique, plain and two foreign indexes, NOT NULL columns and
// defaults.
const std::vector<std::string> kCatalogue{
    "CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL, email TEXT UNIQUE, "
    "city TEXT DEFAULT 'Oslo')",
    "CREATE UNIQUE INDEX ix_customers_email_name ON customers (email, name)",
    "CREATE TABLE products (sku VARCHAR(12) PRIMARY KEY, title TEXT NOT NULL)",
    "CREATE TABLE order_lines (order_no INTEGER NOT NULL, line_no INTEGER NOT NULL, "
    "customer_id INTEGER REFERENCES customers (id) ON DELETE CASCADE, sku VARCHAR(12) REFERENCES products (sku), "
    "qty SMALLINT NOT NULL DEFAULT 1, code VARCHAR(8), PRIMARY KEY (order_no, line_no))",
    "CREATE UNIQUE INDEX ix_lines_code ON order_lines (code)",
    "CREATE INDEX ix_lines_sku ON order_lines (sku)",
    "CREATE TABLE notes (n INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT)",
    "CREATE VIEW big_lines AS SELECT * FROM order_lines WHERE qty > 10",
};

// Every row of a text view, which is handed over after its last row.
std::vector<std::string> rowsOf(ado::Recordset& rows) {
    EXPECT_TRUE(rows.eof());
    // rowTexts fetches cells by row number through valueAt, so a cursor past the last row hides
    // nothing from it.
    return testing::rowTexts(rows);
}

class JetCatalogueTest : public testing::JetFileFixture {
protected:
    void SetUp() override {
        JetFileFixture::SetUp();
        path = makeFile("access_catalogue.db", kCatalogue);
        std::string message;
        ASSERT_TRUE(jdb.DbOpen(path, message)) << message;
    }

    std::string path;
    JetDB jdb;
    std::string msg;
};

TEST_F(JetCatalogueTest, TablesLeaveOutViewsAndSqlitesOwnTables) {
    auto tables = jdb.GetTableList(msg);
    ASSERT_NE(tables, nullptr) << msg;
    // The names come back sorted, not in the order of creation. Missing are the view big_lines and
    // sqlite_sequence, the table SQLite adds to the file because notes uses AUTOINCREMENT.
    EXPECT_EQ(testing::itemTexts(*tables), (std::vector<std::string>{"customers", "notes", "order_lines", "products"}));
}

// Only the two exact values leave a table out: a system object (0x80000002) stays listed.
TEST(JetTableAttributes, OnlyTwoExactValuesLeaveATableOut) {
    // 0x80000002 is 0x2 and 0x80000000 together, so a test by bit mask would drop it; the function
    // has to compare whole values.
    for (std::uint32_t attributes : {0x0u, 0x80000002u, 0x1u, 0x40000000u})
        EXPECT_TRUE(ListsTableOfAttributes(static_cast<std::int32_t>(attributes))) << std::hex << attributes;
    // The cast keeps the bits: 0x80000000 reaches the function as -2147483648.
    for (std::uint32_t attributes : {0x2u, 0x80000000u})
        EXPECT_FALSE(ListsTableOfAttributes(static_cast<std::int32_t>(attributes))) << std::hex << attributes;
}

TEST_F(JetCatalogueTest, IndexesLeaveOutTheForeignOnes) {
    auto indexes = jdb.GetIndex("order_lines", msg);
    ASSERT_NE(indexes, nullptr) << msg;
    EXPECT_EQ(msg, "");
    // The middle cell is empty for an index that is neither primary nor unique. ix_lines_sku stays
    // in the list although sku is a foreign key column, because it was created as an index of its
    // own.
    EXPECT_EQ(rowsOf(*indexes), (std::vector<std::string>{"PrimaryKey|Primary Key|order_no, line_no",
                                                          "ix_lines_code|Unique|code", "ix_lines_sku||sku"}));
    EXPECT_EQ(indexes->fields()["Columns"].type(), ado::adVarChar);
    EXPECT_EQ(indexes->fields()["Columns"].definedSize(), 255);
    // a rowid key has its primary index too
    EXPECT_EQ(rowsOf(*jdb.GetIndex("customers", msg)).front(), "PrimaryKey|Primary Key|id");
}

TEST_F(JetCatalogueTest, KeysListThePrimaryIndexFirstThenTheForeignOnes) {
    auto keys = jdb.GetPkFk("order_lines", msg);
    ASSERT_NE(keys, nullptr) << msg;
    // A foreign index is named by joining the table referred to and the table that refers:
    // "customers" and "order_lines" give "customersorder_lines".
    EXPECT_EQ(rowsOf(*keys),
              (std::vector<std::string>{"PrimaryKey|PK|order_no, line_no", "customersorder_lines|FK|customer_id",
                                        "productsorder_lines|FK|sku"}));
    EXPECT_EQ(jdb.GetPrimaryKey("order_lines", msg), "PrimaryKey: order_no, line_no");
    // This id is SQLite's rowid, for which the file holds no separate index, yet it is reported
    // under the same name as the composite key.
    EXPECT_EQ(jdb.GetPrimaryKey("customers", msg), "PrimaryKey: id");
    EXPECT_EQ(jdb.GetForeignKey("order_lines", msg), "customersorder_lines: customer_id\r\nproductsorder_lines: sku");
    // An empty text is a valid answer for a table without foreign keys; the empty msg checked next
    // tells it from a failure.
    EXPECT_EQ(jdb.GetForeignKey("customers", msg), "");
    EXPECT_EQ(msg, "");
}

// Members that return an object give null on failure and those that return a text give "", so for
// the latter the message is what tells the caller that the table is missing.
TEST_F(JetCatalogueTest, AMissingTableIsNamedByEveryMember) {
    EXPECT_EQ(jdb.GetIndex("nope", msg), nullptr);
    EXPECT_EQ(msg, "Cannot find nope");
    EXPECT_EQ(jdb.GetPkFk("nope", msg), nullptr);
    EXPECT_EQ(msg, "Cannot find nope");
    EXPECT_EQ(jdb.GetColumns("nope", msg), nullptr);
    EXPECT_EQ(msg, "Cannot find nope");
    EXPECT_EQ(jdb.GetPrimaryKey("nope", msg), "");
    EXPECT_EQ(msg, "Cannot find nope");
    EXPECT_EQ(jdb.GetFieldNullability("nope", msg), nullptr);
    EXPECT_EQ(msg, "Cannot find nope");
    EXPECT_EQ(jdb.FindSourceTable("nope", msg), "");
    EXPECT_EQ(msg, "Cannot find nope");
    // The result is "" here as it was for the missing table. The difference is msg, which the
    // successful call has cleared of the earlier error.
    EXPECT_EQ(jdb.FindSourceTable("customers", msg), "");
    EXPECT_EQ(msg, "");
}

// A table is found by its name in any ASCII case, as SQLite's statements find it.
TEST_F(JetCatalogueTest, TablesAreFoundByTheirNameInAnyCase) {
    const auto viewText = [](const std::shared_ptr<ado::Recordset>& rows) {
        return rows ? testing::rowTexts(*rows) : std::vector<std::string>{"<none>"};
    };
    const auto nullability = [](const std::shared_ptr<automation::Collection>& columns) {
        return columns ? testing::itemTexts(*columns) : std::vector<std::string>{"<none>"};
    };
    const std::string table = "order_lines";
    for (const std::string written : {"ORDER_LINES", "Order_Lines"}) {
        // Adds the spelling under test to the failure messages of this pass.
        SCOPED_TRACE(written);
        EXPECT_EQ(viewText(jdb.GetColumns(written, msg)), viewText(jdb.GetColumns(table, msg)));
        EXPECT_EQ(msg, "");
        EXPECT_EQ(viewText(jdb.GetIndex(written, msg)), viewText(jdb.GetIndex(table, msg)));
        EXPECT_EQ(viewText(jdb.GetPkFk(written, msg)), viewText(jdb.GetPkFk(table, msg)));
        EXPECT_EQ(jdb.GetPrimaryKey(written, msg), jdb.GetPrimaryKey(table, msg));
        EXPECT_EQ(jdb.GetForeignKey(written, msg), jdb.GetForeignKey(table, msg));
        EXPECT_EQ(nullability(jdb.GetFieldNullability(written, msg)), nullability(jdb.GetFieldNullability(table, msg)));
        EXPECT_EQ(jdb.FindSourceTable(written, msg), "");
        EXPECT_EQ(msg, "");
        EXPECT_EQ(viewText(jdb.SQLRead(written, msg)), viewText(jdb.SQLRead(table, msg)));
        EXPECT_EQ(msg, "");
    }
    // Compared with a fixed text, because the loop above sets one result of JetDB against another.
    EXPECT_EQ(jdb.GetForeignKey("ORDER_LINES", msg), "customersorder_lines: customer_id\r\nproductsorder_lines: sku");
}

TEST_F(JetCatalogueTest, ColumnsGiveDaoTypesRequiredAndDefaults) {
    auto columns = jdb.GetColumns("customers", msg);
    ASSERT_NE(columns, nullptr) << msg;
    // VARCHAR(40) is Text of size 40, while TEXT is Memo of size 0. The default keeps its SQL
    // quotes, and the primary key id is not reported as required.
    EXPECT_EQ(rowsOf(*columns),
              (std::vector<std::string>{"id|Long|4|False|||<null>", "name|Text|40|True|||<null>",
                                        "email|Memo|0|False|||<null>", "city|Memo|0|False|'Oslo'||<null>"}));
    // Index 4 is the fifth column, qty; its SMALLINT is DAO's Integer of two bytes.
    EXPECT_EQ(rowsOf(*jdb.GetColumns("order_lines", msg))[4], "qty|Integer|2|True|1||<null>");
}

TEST_F(JetCatalogueTest, NullabilityCountsIndexColumnsAsNotNullOnce) {
    auto columns = jdb.GetFieldNullability("customers", msg);
    ASSERT_NE(columns, nullptr) << msg;
    // Index columns come first, in index order: id from the primary key, then email and name from
    // ix_customers_email_name. email stands in two indexes but is listed once, and counts as NOT
    // NULL although its declaration allows Null.
    EXPECT_EQ(testing::itemTexts(*columns),
              (std::vector<std::string>{"id: NOT NULL", "email: NOT NULL", "name: NOT NULL", "city: NULL"}));
    // Items are also keyed by column name, and the key is found in another case.
    EXPECT_EQ(columns->item("EMAIL").toString(), "email: NOT NULL");

    // The argument may be a SELECT instead of a table's name; leading spaces and a lower-case
    // keyword do not hide that.
    auto result = jdb.GetFieldNullability("  select name, city from customers", msg);
    ASSERT_NE(result, nullptr) << msg;
    EXPECT_EQ(testing::itemTexts(*result), (std::vector<std::string>{"name: NOT NULL", "city: NULL"}));
}

TEST_F(JetCatalogueTest, RelationsHaveStableNamesPropertiesAndFields) {
    auto relations = jdb.GetRelationList(msg);
    ASSERT_NE(relations, nullptr) << msg;
    EXPECT_EQ(testing::itemTexts(*relations),
              (std::vector<std::string>{"customersorder_lines", "productsorder_lines"}));
    std::string props, fields;
    // props and fields are filled by the call. fields names the column referred to, id, and not
    // the referring customer_id.
    ASSERT_TRUE(jdb.GetRelation("customersorder_lines", props, fields, msg));
    EXPECT_EQ(props, "Name: customersorder_lines\r\nTable: customers\r\nForeignTable: order_lines\r\nAttributes: 4096");
    EXPECT_EQ(fields, "id");
    // An unknown relation throws, unlike an unknown table, which is reported through msg.
    EXPECT_THROW(jdb.GetRelation("nothing", props, fields, msg), automation::EngineError);

    // Lines are joined by "\r\n" with none after the last, and a Null value leaves nothing after
    // the colon.
    EXPECT_EQ(JetDB::GetProperties({{"a", Variant(1)}, {"b", Variant::null()}}), "a: 1\r\nb: ");
    EXPECT_EQ(JetDB::GetProperties({}), "");
    // The first name of each pair is taken.
    EXPECT_EQ(JetDB::GetFieldNames({{"x", "y"}, {"z", "w"}}), "x\r\nz");
}

}  // namespace
}  // namespace tarnwick
