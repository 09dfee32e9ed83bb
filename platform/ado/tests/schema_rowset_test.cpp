/*
 * Creates small tables in a real database and checks what openSchema and openColumnNames report
 * about them. The TEST_P cases run once for each source in the list at the end, while the plain
 * TEST cases name the one source whose behaviour they check. A test obtains db through
 * ADO_REQUIRE_DATABASE, connects, runs its statements and reads the rowset through column, which
 * turns values into texts so that one comparison covers a whole column. Restrictions go by
 * position, with a different layout for each kind of schema, and an empty Variant leaves its place
 * unrestricted. Row order belongs to the rowset, so tests that compare by index sort it first
 * where the order matters.
 */
#include "ado/column_names.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "connection_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using ado::testing::Source;
using automation::Variant;

// A small schema with a key, a unique and a plain index and a foreign key.
void createFixture(ado::Connection& connection) {
    // customer has to exist before orders, whose foreign key refers to it.
    connection.execute(
        "CREATE TABLE customer (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40) NOT NULL, "
        "born DATE, balance NUMERIC(10,2))");
    connection.execute(
        "CREATE TABLE orders (order_no INTEGER NOT NULL, line_no INTEGER NOT NULL, "
        "customer_id INTEGER REFERENCES customer (id), note VARCHAR(200), "
        "PRIMARY KEY (order_no, line_no))");
    connection.execute("CREATE UNIQUE INDEX ix_customer_name ON customer (name)");
    connection.execute("CREATE INDEX ix_orders_customer ON orders (customer_id)");
}

// The values of one column for every row of the rowset, as texts ("NULL" for Null).
std::vector<std::string> column(ado::Recordset& rows, const char* name) {
    std::vector<std::string> values;
    // moveFirst raises when there is no row, so an empty rowset has to return before the loop.
    if (rows.recordCount() == 0) return values;
    // Starting from the first row each time lets callers read several columns of one rowset in
    // turn, though each call leaves it at EOF.
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        auto value = rows.fields()[name].value();
        // Booleans arrive as "True" and "False", the spellings the tests compare with.
        values.push_back(value.isNull() ? "NULL" : value.toString());
    }
    return values;
}

// Keeps no state of its own; the parameter is the source that the test connects to.
class SchemaRowsetTest : public ::testing::TestWithParam<Source> {};

TEST_P(SchemaRowsetTest, TablesListTheFixtureByName) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    createFixture(*connection);
    // The places are catalog, schema, table and table type.
    auto all = connection->openSchema(ado::adSchemaTables, {db.catalog(), db.schema(), Variant(), Variant("TABLE")});
    auto names = column(*all, "TABLE_NAME");
    // A set makes the order of rows irrelevant, and other tables in the schema do no harm.
    std::set<std::string> found(names.begin(), names.end());
    EXPECT_TRUE(found.count("customer") && found.count("orders")) << ::testing::PrintToString(names);
    // The expected list is as long as the rowset, so one row of another type fails the comparison.
    EXPECT_EQ(column(*all, "TABLE_TYPE"), std::vector<std::string>(names.size(), "TABLE"));

    if (GetParam() == Source::Desktop) {
        // no catalogs nor schemas: empty texts restrict to those, as Empty would
        auto empty = connection->openSchema(ado::adSchemaTables, {Variant(""), Variant(""), Variant("orders")});
        EXPECT_EQ(column(*empty, "TABLE_NAME"), std::vector<std::string>{"orders"});
    }
    auto one = connection->openSchema(ado::adSchemaTables, {db.catalog(), db.schema(), Variant("orders")});
    EXPECT_EQ(column(*one, "TABLE_NAME"), std::vector<std::string>{"orders"});
    EXPECT_GE(one->fields().indexOf("TABLE_CATALOG"), 0);
    EXPECT_GE(one->fields().indexOf("DESCRIPTION"), 0);
}

TEST_P(SchemaRowsetTest, ColumnsHaveAdoTypesSizesAndNullability) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    createFixture(*connection);
    auto rows = connection->openSchema(ado::adSchemaColumns, {db.catalog(), db.schema(), Variant("customer")});
    // The indexes below rely on this order: 0 is id, 1 name, 2 born and 3 balance.
    rows->setSort("ORDINAL_POSITION");
    EXPECT_EQ(column(*rows, "COLUMN_NAME"), (std::vector<std::string>{"id", "name", "born", "balance"}));
    EXPECT_EQ(column(*rows, "ORDINAL_POSITION"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(column(*rows, "IS_NULLABLE"), (std::vector<std::string>{"False", "False", "True", "True"}));
    auto types = column(*rows, "DATA_TYPE");
    // Stops the test here if a column is missing, because the lines below index up to 3.
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[0], "3");  // adInteger
    EXPECT_TRUE(ado::isTextType(static_cast<ado::DataType>(std::stoi(types[1])))) << types[1];
    EXPECT_EQ(types[2], GetParam() == Source::Desktop ? "135" : "133");  // adDBTimeStamp / adDBDate
    EXPECT_EQ(column(*rows, "CHARACTER_MAXIMUM_LENGTH")[1], "40");
    if (GetParam() == Source::OdbcSqlite) {
        EXPECT_EQ(types[3], "5");  // the SQLite3 ODBC driver reports NUMERIC(p,s) as SQL_DOUBLE
        // Leaves out the precision and scale checks as well, which are made only where the type is
        // adNumeric.
        return;
    }
    EXPECT_EQ(types[3], "131");  // adNumeric
    EXPECT_EQ(column(*rows, "NUMERIC_PRECISION")[3], "10");
    EXPECT_EQ(column(*rows, "NUMERIC_SCALE")[3], "2");
}

// The read of names alone gives every column of the columns rowset by table and name, in the
// same order, restricted alike, and numbers each table's columns from 1. (The columns rowset's
// places are the driver's: psqlODBC numbers them past a table's own count when it lists every
// table, so only their order within a table is certain there.)
TEST_P(SchemaRowsetTest, ColumnNamesAreThoseOfTheColumnsRowset) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    createFixture(*connection);
    // Each fixture table's columns in the order of their places, and the places.
    const auto placed = [](ado::Recordset& rows) {
        // The inner map is keyed by place, so it sorts a table's columns whatever order the rows
        // came in. Two columns of one table with the same place would overwrite each other and
        // show up as a missing name.
        std::map<std::string, std::map<long long, std::string>> tables;
        // Nothing may sort or filter the rowset between these three reads: index i must mean the
        // same row in each list.
        const auto names = column(rows, "TABLE_NAME");
        const auto columns = column(rows, "COLUMN_NAME");
        const auto places = column(rows, "ORDINAL_POSITION");
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == "customer" || names[i] == "orders") tables[names[i]][std::stoll(places[i])] = columns[i];
        return tables;
    };
    // Drops the places but keeps their order: {1: id, 2: name} and {5: id, 6: name} both give id,
    // name. This is what lets two rowsets with different numbering compare equal.
    const auto inOrder = [](const std::map<long long, std::string>& columns) {
        std::vector<std::string> names;
        for (const auto& [place, name] : columns) names.push_back(name);
        return names;
    };
    const auto ordered = [&](ado::Recordset& rows) {
        std::map<std::string, std::vector<std::string>> tables;
        for (const auto& [table, columns] : placed(rows)) tables[table] = inOrder(columns);
        return tables;
    };
    auto names = ado::openColumnNames(*connection, {db.catalog(), db.schema()});
    for (const char* field : {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME", "ORDINAL_POSITION"})
        EXPECT_GE(names->fields().indexOf(field), 0) << field;
    auto full = connection->openSchema(ado::adSchemaColumns, {db.catalog(), db.schema()});
    // Keeps the places of the names-only read, since these, unlike those of the full rowset, must
    // start at 1 for each table.
    const auto tables = placed(*names);
    EXPECT_EQ(ordered(*names), ordered(*full));
    // at() throws for a table that is absent, so both must be there before the lookups below.
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables.at("customer"),
              (std::map<long long, std::string>{{1, "id"}, {2, "name"}, {3, "born"}, {4, "balance"}}));
    EXPECT_EQ(inOrder(tables.at("customer")), (std::vector<std::string>{"id", "name", "born", "balance"}));
    EXPECT_EQ(inOrder(tables.at("orders")), (std::vector<std::string>{"order_no", "line_no", "customer_id", "note"}));

    auto one = ado::openColumnNames(*connection, {db.catalog(), db.schema(), Variant("orders")});
    one->setSort("ORDINAL_POSITION");
    EXPECT_EQ(column(*one, "COLUMN_NAME"), (std::vector<std::string>{"order_no", "line_no", "customer_id", "note"}));
}

TEST_P(SchemaRowsetTest, LongDefinitionsAndDefaultsComeWhole) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    const std::string longText(200, 'x');  // beyond 128; psqlODBC gives "TRUNCATE" past 254
    connection->execute("CREATE TABLE d (v VARCHAR(400) DEFAULT '" + longText + "')");
    auto rows = connection->openSchema(ado::adSchemaColumns, {db.catalog(), db.schema(), Variant("d")});
    // The value below is read without a move, so the rowset has to hold a row and stand on it.
    ASSERT_EQ(rows->recordCount(), 1);
    // Searches for the text instead of comparing it whole, because a source may return the default
    // as an expression, with quotes around it or, as PostgreSQL does, a cast after it.
    EXPECT_NE(rows->fields()["COLUMN_DEFAULT"].value().toString().find(longText), std::string::npos);
}

// MariaDB gives a LONGTEXT 17,179,869,180 octets, beyond the rowset's 32-bit column: the
// column holds its largest value instead of the rowset failing.
TEST(SchemaRowsetSizes, SizesBeyondTheColumnAreItsLargest) {
    ADO_REQUIRE_DATABASE(db, Source::MariaDb);
    auto connection = db.connect();
    connection->execute("CREATE TABLE huge (lt LONGTEXT, t TEXT)");
    auto rows = connection->openSchema(ado::adSchemaColumns, {db.catalog(), db.schema(), Variant("huge")});
    rows->setSort("ORDINAL_POSITION");
    // 4294967295 is 2^32 - 1, the largest value of an unsigned 32-bit column. The character count
    // of LONGTEXT just fits.
    EXPECT_EQ(column(*rows, "CHARACTER_MAXIMUM_LENGTH"), (std::vector<std::string>{"4294967295", "65535"}));
    // Octets are four for each character: 65535 * 4 = 262140 for TEXT. For LONGTEXT the same
    // product is 17,179,869,180, which no longer fits and is held at the largest value.
    EXPECT_EQ(column(*rows, "CHARACTER_OCTET_LENGTH"), (std::vector<std::string>{"4294967295", "262140"}));
}

TEST_P(SchemaRowsetTest, PrimaryKeysListKeyColumnsInKeyOrder) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    createFixture(*connection);
    auto rows = connection->openSchema(ado::adSchemaPrimaryKeys, {db.catalog(), db.schema(), Variant("orders")});
    // A key has one row for each of its columns; ORDINAL gives their place in the key, so order_no
    // precedes line_no.
    rows->setSort("ORDINAL");
    EXPECT_EQ(column(*rows, "COLUMN_NAME"), (std::vector<std::string>{"order_no", "line_no"}));
    EXPECT_EQ(column(*rows, "TABLE_NAME"), (std::vector<std::string>{"orders", "orders"}));
    auto single = connection->openSchema(ado::adSchemaPrimaryKeys, {db.catalog(), db.schema(), Variant("customer")});
    EXPECT_EQ(column(*single, "COLUMN_NAME"), std::vector<std::string>{"id"});
}

TEST_P(SchemaRowsetTest, IndexesTellPrimaryUniqueAndPlainApart) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    createFixture(*connection);
    // For indexes the third place restricts the index name and the fifth the table, so the two
    // between stay empty here.
    auto rows = connection->openSchema(ado::adSchemaIndexes,
                                       {db.catalog(), db.schema(), Variant(), Variant(), Variant("customer")});
    std::map<std::string, std::pair<std::string, std::string>> byColumn;  // column -> (PRIMARY_KEY, UNIQUE)
    auto columns = column(*rows, "COLUMN_NAME");
    auto primary = column(*rows, "PRIMARY_KEY");
    auto unique = column(*rows, "UNIQUE");
    // One entry per column is enough because id and name each belong to a single index of the
    // fixture; a column in two indexes would keep only the last one read.
    for (std::size_t i = 0; i < columns.size(); ++i) byColumn[columns[i]] = {primary[i], unique[i]};
    // A primary key's index counts as unique too, so id is True in both, while name is True only
    // in the second.
    EXPECT_EQ(byColumn["id"], std::make_pair(std::string("True"), std::string("True")));
    EXPECT_EQ(byColumn["name"], std::make_pair(std::string("False"), std::string("True")));
    auto names = column(*rows, "INDEX_NAME");
    // Looks for the fixture's own index name only, because the name of the primary key's index
    // differs between sources.
    EXPECT_NE(std::find(names.begin(), names.end(), "ix_customer_name"), names.end());

    // Restricted by index name alone, with no table given, so TABLE_NAME has to come from the
    // index found.
    auto orders =
        connection->openSchema(ado::adSchemaIndexes, {db.catalog(), db.schema(), Variant("ix_orders_customer")});
    EXPECT_EQ(column(*orders, "COLUMN_NAME"), std::vector<std::string>{"customer_id"});
    EXPECT_EQ(column(*orders, "UNIQUE"), std::vector<std::string>{"False"});
    EXPECT_EQ(column(*orders, "TABLE_NAME"), std::vector<std::string>{"orders"});
}

TEST_P(SchemaRowsetTest, ForeignKeysJoinChildToParentColumns) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    createFixture(*connection);
    // The first three places describe the parent table and the next three the child. Asking from
    // either side must lead to the same single relation, from orders.customer_id to customer.id.
    for (const auto& restrictions :
         {std::vector<Variant>{db.catalog(), db.schema(), Variant("customer")},
          std::vector<Variant>{Variant(), Variant(), Variant(), db.catalog(), db.schema(), Variant("orders")}}) {
        auto rows = connection->openSchema(ado::adSchemaForeignKeys, restrictions);
        EXPECT_EQ(column(*rows, "PK_TABLE_NAME"), std::vector<std::string>{"customer"});
        EXPECT_EQ(column(*rows, "PK_COLUMN_NAME"), std::vector<std::string>{"id"});
        EXPECT_EQ(column(*rows, "FK_TABLE_NAME"), std::vector<std::string>{"orders"});
        EXPECT_EQ(column(*rows, "FK_COLUMN_NAME"), std::vector<std::string>{"customer_id"});
        EXPECT_EQ(column(*rows, "ORDINAL"), std::vector<std::string>{"1"});
    }
}

TEST_P(SchemaRowsetTest, ProviderTypesGiveAdoCodesWithOneBestMatchEach) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    auto rows = connection->openSchema(ado::adSchemaProviderTypes);
    auto types = column(*rows, "DATA_TYPE");
    auto best = column(*rows, "BEST_MATCH");
    // Without this an empty rowset would pass, as the loop over bestPerType would have nothing to
    // check.
    ASSERT_FALSE(types.empty());
    std::map<std::string, int> bestPerType;
    // Adds 1 for a best match and 0 otherwise. The entry is created in both cases, so a type whose
    // rows are all "False" ends at 0 and fails below, just as one with two best matches does.
    for (std::size_t i = 0; i < types.size(); ++i) bestPerType[types[i]] += best[i] == "True";
    for (const auto& [type, count] : bestPerType) EXPECT_EQ(count, 1) << "type " << type;
    // 3 is adInteger and 20 is adBigInt; either will do, since a source need not offer both.
    EXPECT_TRUE(bestPerType.count("3") || bestPerType.count("20")) << "an integer type";
}

TEST_P(SchemaRowsetTest, UnsupportedKindRaisesAndKeepsTheConnectionUsable) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    // 999 stands for a kind that the provider does not support.
    EXPECT_THROW(connection->openSchema(static_cast<ado::SchemaEnum>(999)), automation::EngineError);
    // A query on the same connection shows that the refused request left nothing behind that
    // blocks later statements.
    EXPECT_EQ(connection->execute("SELECT 1 AS one")->fields()[0].value().toInt32(), 1);
}

// psqlODBC lists the schemata without their catalog: they are the current database's, and a
// restriction by that catalog keeps them.
TEST(SchemataTest, PostgreSqlSchemataBelongToTheCurrentCatalog) {
    ADO_REQUIRE_DATABASE(db, Source::Postgres);
    auto connection = db.connect();
    const std::string current = connection->defaultDatabase();
    // With an empty name the restriction below would not test a match with the current catalog.
    ASSERT_FALSE(current.empty());
    auto rows = connection->openSchema(ado::adSchemaSchemata, {Variant(current)});
    const auto names = column(*rows, "SCHEMA_NAME");
    EXPECT_NE(std::find(names.begin(), names.end(), "public"), names.end());
    // Every row must carry the catalog, including the schemata that the driver lists without one.
    for (const auto& catalog : column(*rows, "CATALOG_NAME")) EXPECT_EQ(catalog, current);
}

TEST_P(SchemaRowsetTest, ColumnsNameTheirDeclaredType) {
    ADO_REQUIRE_DATABASE(db, GetParam());
    auto connection = db.connect();
    createFixture(*connection);
    auto rows = connection->openSchema(ado::adSchemaColumns, {db.catalog(), db.schema(), Variant("customer")});
    rows->setSort("ORDINAL_POSITION");
    auto names = column(*rows, "TYPE_NAME");
    ASSERT_EQ(names.size(), 4u);
    // Upper case and a search instead of equality accept both "varchar" and "VARCHAR(40)".
    EXPECT_NE(automation::UCase(names[1]).find("VARCHAR"), std::string::npos) << names[1];
    if (GetParam() == Source::Desktop) {
        EXPECT_EQ(names[3], "NUMERIC(10,2)");  // as declared
    }
}

// The desktop provider: generated columns are columns, the primary key's index comes first,
// and a foreign key is named after its parent and child in the order the child declares them,
// whatever ids SQLite gives them.
TEST(DesktopSchemaRowsets, GeneratedColumnsPrimaryIndexFirstAndRelationNames) {
    ADO_REQUIRE_DATABASE(db, Source::Desktop);
    auto connection = db.connect();
    connection->execute("CREATE TABLE p (a INTEGER PRIMARY KEY)");
    connection->execute("CREATE TABLE q (b INTEGER PRIMARY KEY)");
    // A reference without a column list points to the parent's primary key. x and z both refer to
    // p, which forces two relations between the same pair of tables, and only y has an update rule
    // of its own.
    connection->execute(
        "CREATE TABLE c (k TEXT, x REFERENCES p, y REFERENCES q ON UPDATE CASCADE, z REFERENCES p, "
        "twice INTEGER GENERATED ALWAYS AS (x * 2), PRIMARY KEY (k))");
    // Sorted by name without regard to case, this index would come before PrimaryKey, so the order
    // expected below shows that the primary key is put first.
    connection->execute("CREATE INDEX a_first_by_name ON c (x)");

    auto columns = connection->openSchema(ado::adSchemaColumns, {Variant(), Variant(), Variant("c")});
    columns->setSort("ORDINAL_POSITION");
    // The generated column takes the next place after the stored ones, 5, and is not left out.
    EXPECT_EQ(column(*columns, "COLUMN_NAME"), (std::vector<std::string>{"k", "x", "y", "z", "twice"}));
    EXPECT_EQ(column(*columns, "ORDINAL_POSITION"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));

    auto indexes =
        connection->openSchema(ado::adSchemaIndexes, {Variant(), Variant(), Variant(), Variant(), Variant("c")});
    EXPECT_EQ(column(*indexes, "INDEX_NAME"), (std::vector<std::string>{"PrimaryKey", "a_first_by_name"}));

    // The child table is the sixth place.
    auto keys = connection->openSchema(ado::adSchemaForeignKeys,
                                       {Variant(), Variant(), Variant(), Variant(), Variant(), Variant("c")});
    // The name is the parent followed by the child: p and c give "pc", q and c give "qc". The
    // second relation from p to c would repeat "pc" and therefore gets a number, "pc1".
    EXPECT_EQ(column(*keys, "FK_NAME"), (std::vector<std::string>{"pc", "qc", "pc1"}));
    EXPECT_EQ(column(*keys, "FK_COLUMN_NAME"), (std::vector<std::string>{"x", "y", "z"}));
    // A reference without an ON UPDATE clause reports NO ACTION.
    EXPECT_EQ(column(*keys, "UPDATE_RULE"), (std::vector<std::string>{"NO ACTION", "CASCADE", "NO ACTION"}));
}

// SQLite reaches a table by its name in any ASCII case, and only so: a name restriction of the
// desktop provider finds what a statement with that name reads, and nothing else.
TEST(DesktopSchemaRowsets, NameRestrictionsMatchAsStatementsDo) {
    ADO_REQUIRE_DATABASE(db, Source::Desktop);
    auto connection = db.connect();
    connection->execute("CREATE TABLE \"Mixed_Case\" (id INTEGER PRIMARY KEY, Amount NUMERIC(10,2))");
    connection->execute("CREATE TABLE \"Äpfel\" (id INTEGER)");
    connection->execute("CREATE VIEW Recent AS SELECT id FROM Mixed_Case");
    ASSERT_TRUE(connection->namesIgnoreCase());
    // The restriction is used both as a quoted name in a statement and as the table restriction of
    // openSchema. An empty tables list means that both must find nothing.
    struct Case {
        const char* restriction;
        std::vector<std::string> tables;
    };
    // The % must be taken literally and not as a wildcard, and "mixed_cas" shows that the start of
    // a name is not enough. Only ASCII letters fold: "ÄPFEL" differs from the stored name in those
    // alone and matches, while "äpfel" differs in its first letter and does not.
    const std::vector<Case> cases{{"Mixed_Case", {"Mixed_Case"}},
                                  {"MIXED_CASE", {"Mixed_Case"}},
                                  {"mixed_case", {"Mixed_Case"}},
                                  {"mixed%case", {}},
                                  {"mixed_cas", {}},
                                  {"RECENT", {"Recent"}},
                                  {"ÄPFEL", {"Äpfel"}},
                                  {"äpfel", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.restriction);
        bool statementReads = true;
        try {
            // count(*) gives a row even for an empty table, so the tables created above need no
            // data and an unknown name is what makes the statement raise.
            connection->execute(std::string("SELECT count(*) FROM \"") + c.restriction + "\"")->close();
        } catch (const automation::EngineError&) {
            statementReads = false;
        }
        // Ties the expected list to what SQLite itself does, so a wrong entry in the table of
        // cases fails here and not only in the rowset check.
        EXPECT_EQ(statementReads, !c.tables.empty());
        auto tables = connection->openSchema(ado::adSchemaTables, {Variant(), Variant(), Variant(c.restriction)});
        // The rowset gives the name as it was created, not as the restriction spells it:
        // "MIXED_CASE" returns "Mixed_Case".
        EXPECT_EQ(column(*tables, "TABLE_NAME"), c.tables);
    }
    // The fourth place restricts the column name, and it ignores ASCII case in the same way as the
    // table name.
    auto columns =
        connection->openSchema(ado::adSchemaColumns, {Variant(), Variant(), Variant("MIXED_CASE"), Variant("amount")});
    EXPECT_EQ(column(*columns, "COLUMN_NAME"), std::vector<std::string>{"Amount"});
}

// Each TEST_P above runs once for every source listed here. A new source also needs a look at the
// tests that branch on GetParam(), as their expected types differ by source. The last argument
// names the runs; googletest requires these names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Sources, SchemaRowsetTest,
                         ::testing::Values(Source::Desktop, Source::OdbcSqlite, Source::Postgres, Source::MariaDb),
                         [](const auto& info) { return ado::testing::sourceName(info.param); });

}  // namespace
