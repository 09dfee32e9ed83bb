// What an alias's catalogue lists of one fixture schema on SQLite (a file alias: the
// desktop-database provider and the SQLite3 ODBC driver), PostgreSQL and MariaDB, compared
// with a golden file per database; and catalogues asked of aliases that cannot answer.
#include "alias_test_support.h"
#include "aliases/db_alias.h"
#include "facade/alias_lifetime.h"

#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace zelk;
using namespace zelk::test_support;

// The fixture's names carry the process's suffix; the golden files hold them without it.
std::string suffix() { return "_" + std::to_string(::getpid()); }
// The process id keeps two runs against one server apart: for process 42, region becomes
// region_42, and a run with another id never touches that table.
std::string named(const std::string& stem) { return stem + suffix(); }

// Cuts the suffix wherever it stands, so "region_42, types_42" becomes "region, types" for process
// 42. After an erase the search goes on at the same index, because the rest of the text has moved
// up to it.
std::string withoutSuffix(std::string text) {
    const std::string mark = suffix();
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.erase(at, mark.size());
    return text;
}

// The fixture's tables, with names that need quoting: blanks, mixed case, quotes and
// non-ASCII letters.
const std::vector<std::string>& fixtureTables() {
    // The order is a rule: a table stands after the tables its foreign keys refer to, and
    // dropFixture walks the list backwards. The literal is split after \x9F because the "e" that
    // follows is a hex digit and would otherwise be read as part of the escape.
    static const std::vector<std::string> tables{named("region"), named("Customer"), named("Order Lines"),
                                                 named("Stra\xC3\x9F"
                                                       "e's \"Tab\""),
                                                 named("types")};
    return tables;
}

// What differs between the systems under test. Empty strings in procedure and secondSchemaTable
// switch off the matching section of the dump, so a system without them needs no branch of its own
// there.
struct Dialect {
    Server server;
    const char* title;
    // Opens and closes an identifier; quoted() doubles it where it occurs inside a name.
    char quote;
    const char* types;               // the columns of the types table, one of each type the type mapping knows
    std::vector<std::string> extra;  // the second schema's table, the procedure
    std::string procedure;           // its name for the catalogue ("" when the system has none)
    // Written as schema.table without quotes, because dumpTable splits it at the dot; "" when the
    // fixture makes no second schema.
    std::string secondSchemaTable;
};

// Doubles the quote character inside the name, then wraps the name in it. With the double quote,
// a"b becomes "a""b"; with MariaDB's backtick the same name keeps its single double quote and only
// gains the backticks around it.
std::string quoted(const Dialect& d, const std::string& name) {
    const std::string q(1, d.quote);
    return q + automation::Replace(name, q, q + q) + q;
}

// Builds the statements in an order that a server can run one by one. The keys cover the cases a
// catalogue can confuse: a primary key and a foreign key of two columns, a table that refers to
// itself, a unique and a plain index, and column names that need quoting.
std::vector<std::string> fixtureSchema(const Dialect& d) {
    auto q = [&](const std::string& name) { return quoted(d, name); };
    const std::string region = q(named("region")), customer = q(named("Customer"));
    // region comes first because fk_region refers to its two-column primary key; Customer must
    // exist before its indexes, before Order Lines, whose fk_customer points at it, and before the
    // view.
    std::vector<std::string> sql = {
        "CREATE TABLE " + region +
            " (country CHAR(2) NOT NULL, code INTEGER NOT NULL, name VARCHAR(40), PRIMARY KEY (country, code))",
        "CREATE TABLE " + customer +
            " (id INTEGER NOT NULL PRIMARY KEY, country CHAR(2), region INTEGER, email VARCHAR(80) NOT NULL,"
            " parent_id INTEGER, CONSTRAINT " +
            q(named("fk_region")) + " FOREIGN KEY (country, region) REFERENCES " + region +
            " (country, code), CONSTRAINT " + q(named("fk_parent")) + " FOREIGN KEY (parent_id) REFERENCES " +
            customer + " (id))",
        "CREATE UNIQUE INDEX " + q(named("ux_email")) + " ON " + customer + " (email)",
        "CREATE INDEX " + q(named("ix_place")) + " ON " + customer + " (country, region)",
        "CREATE TABLE " + q(named("Order Lines")) + " (id INTEGER NOT NULL PRIMARY KEY, customer_id INTEGER," + " " +
            q("Gr\xC3\xB6\xC3\x9F"
              "e") +
            " INTEGER, " + q("Mixed Case") + " VARCHAR(10), CONSTRAINT " + q(named("fk_customer")) +
            " FOREIGN KEY (customer_id) REFERENCES " + customer + " (id))",
        "CREATE TABLE " +
            q(named("Stra\xC3\x9F"
                    "e's \"Tab\"")) +
            " (id INTEGER NOT NULL PRIMARY KEY, " + q("Menge") + " NUMERIC(9,2))",
        std::string("CREATE TABLE ") + q(named("types")) + " (" + d.types + ")",
        "CREATE VIEW " + q(named("v_customer")) + " AS SELECT id, email FROM " + customer,
    };
    // The dialect's own statements run last and in their given order; on PostgreSQL the second
    // schema has to exist before its table.
    sql.insert(sql.end(), d.extra.begin(), d.extra.end());
    return sql;
}

// Undoes fixtureSchema. IF EXISTS throughout lets the same list run before the fixture is made as
// well as after it.
std::vector<std::string> dropFixture(const Dialect& d) {
    auto q = [&](const std::string& name) { return quoted(d, name); };
    // The view goes before the tables: PostgreSQL refuses to drop a table that a view still reads.
    std::vector<std::string> sql = {"DROP VIEW IF EXISTS " + q(named("v_customer"))};
    // Backwards through the creation order, so Order Lines goes before Customer and Customer
    // before region; the other way round a foreign key would still point at the table being
    // dropped.
    for (auto it = fixtureTables().rbegin(); it != fixtureTables().rend(); ++it)
        sql.push_back("DROP TABLE IF EXISTS " + q(*it));
    if (d.server == Server::Postgres) {
        // CASCADE takes the table inside the schema along, which is why that table has no DROP of
        // its own.
        sql.push_back("DROP SCHEMA IF EXISTS " + q(named("other")) + " CASCADE");
        // PostgreSQL tells functions apart by their input arguments. The list therefore names
        // whole, parts and the INOUT rest, and leaves out the OUT argument share.
        sql.push_back("DROP FUNCTION IF EXISTS " + q(named("split")) + "(numeric, integer, numeric)");
    }
    if (d.server == Server::MariaDb) sql.push_back("DROP PROCEDURE IF EXISTS " + q(named("split")));
    return sql;
}

// The three dialects are built once, at the first call, with the process's suffix already in their
// names. The reference returned stays valid until the program ends.
const Dialect& dialect(Server server) {
    static const Dialect sqlite{Server::Sqlite,
                                "SQLite",
                                '"',
                                "i INTEGER, bi BIGINT, si SMALLINT, ti TINYINT, r REAL, d DOUBLE, f FLOAT, "
                                "n NUMERIC(12,2), dc DECIMAL(18,4), b BOOLEAN, c CHAR(10), vc VARCHAR(50), t TEXT, "
                                "cl CLOB, dt DATE, tm TIME, ts TIMESTAMP, bl BLOB",
                                {},
                                "",
                                ""};
    static const Dialect postgres{
        Server::Postgres,
        "PostgreSQL",
        '"',
        "i INTEGER, bi BIGINT, si SMALLINT, r REAL, d DOUBLE PRECISION, n NUMERIC(12,2), dc DECIMAL(18,4), "
        "b BOOLEAN, c CHAR(10), vc VARCHAR(50), t TEXT, dt DATE, tm TIME, ts TIMESTAMP, by BYTEA, u UUID",
        {"CREATE SCHEMA \"" + named("other") + "\"",
         "CREATE TABLE \"" + named("other") + "\".\"" + named("elsewhere") + "\" (id INTEGER PRIMARY KEY)",
         "CREATE FUNCTION \"" + named("split") +
             "\" (IN whole NUMERIC, IN parts INTEGER, OUT share NUMERIC, INOUT rest NUMERIC)"
             " AS 'SELECT whole / parts, rest' LANGUAGE SQL"},
        named("split"),
        named("other") + "." + named("elsewhere")};
    static const Dialect maria{
        Server::MariaDb,
        "MariaDB",
        '`',
        "i INT, bi BIGINT, si SMALLINT, ti TINYINT, r FLOAT, d DOUBLE, n DECIMAL(12,2), b BOOLEAN, c CHAR(10), "
        "vc VARCHAR(50), t TEXT, lt LONGTEXT, dt DATE, tm TIME, ts DATETIME, bl BLOB, vb VARBINARY(20), "
        "ui INT UNSIGNED",
        {"CREATE PROCEDURE `" + named("split") +
         "` (IN whole DECIMAL(10,2), OUT share DECIMAL(10,2), INOUT rest INT) BEGIN SET share = whole; "
         "SET rest = rest + 1; END"},
        named("split"),
        ""};
    // Whatever is neither SQLite nor PostgreSQL gets the MariaDB dialect, so a further server
    // needs a branch here.
    return server == Server::Sqlite ? sqlite : server == Server::Postgres ? postgres : maria;
}

// --- the dump of what the catalogue lists

std::string joined(const std::vector<std::string>& items, const char* separator = ", ") {
    return automation::Join(items, separator);
}

// Keeps a missing collection ("none") apart from an empty one ("[]"); the golden files and the
// tests below rely on the difference.
std::string listOf(const std::shared_ptr<automation::Collection>& items) {
    return items ? "[" + joined(itemTexts(*items)) + "]" : "none";
}

// The fixture's own names among the listed ones, in their order.
std::string fixtureNamesOf(const std::shared_ptr<automation::Collection>& names) {
    if (!names) return "none";
    std::vector<std::string> ours;
    // A server may hold tables of other users or runs, which would change the dump from one
    // machine to the next. The suffix is looked for anywhere in the name, so a name with a schema
    // in front passes too.
    for (const auto& name : itemTexts(*names))
        if (name.find(suffix()) != std::string::npos) ours.push_back(name);
    return "[" + joined(ours) + "]";
}

// The rows of a recordset, with the chosen fields (all when none are named).
std::string rowsOf(const std::shared_ptr<ado::Recordset>& recordset, const std::vector<std::string>& fields = {}) {
    if (!recordset) return "none\n";
    std::vector<std::string> names = fields;
    if (names.empty())
        for (const auto& field : recordset->fields()) names.push_back(field.name());
    std::string text = "  " + joined(names, "|") + "\n";
    // An empty recordset still shows its field names, and moveFirst is not called when there is no
    // record to move to.
    if (recordset->recordCount() == 0) return text;
    for (recordset->moveFirst(); !recordset->eof(); recordset->moveNext()) {
        std::vector<std::string> values;
        for (const auto& name : names) {
            // Fields are looked up by name, so the output follows the order of names and not that
            // of the recordset. Null is written as a word to set it apart from an empty text:
            // "x|null" against "x|".
            const automation::Variant value = recordset->fields().item(name).value();
            values.push_back(value.isNull() ? "null" : value.toString());
        }
        text += "  " + joined(values, "|") + "\n";
    }
    return text;
}

// A driver's refusal is part of the expected output: when there is a message, it stands in place
// of the rows and the recordset is not looked at.
std::string nativeRows(const std::shared_ptr<ado::Recordset>& recordset, const std::string& msg) {
    return msg.empty() ? rowsOf(recordset) : "  message: " + msg + "\n";
}

// Puts what the alias's own catalogue says of a table next to what the ODBC driver says of it, so
// that a difference between the two shows in the golden file.
std::string dumpTable(DbAlias& alias, const std::string& table) {
    std::ostringstream out;
    out << "== table " << table << "\n";
    out << "columns:\n"
        << rowsOf(alias.GetColumns(table, ""), {"COLUMN_NAME", "ORDINAL_POSITION", "DATA_TYPE", "IS_NULLABLE",
                                                "CHARACTER_MAXIMUM_LENGTH", "NUMERIC_PRECISION", "NUMERIC_SCALE"});
    out << "primary key: " << listOf(alias.GetPrimarykey(table, "")) << "\n";
    // Three answers without separators, showing how the system treats the case of a name. This
    // stream has no boolalpha, unlike the one in dumpCatalogue.
    out << "exists as given, upper, lower: " << alias.TableExist(table) << alias.TableExist(automation::UCase(table))
        << alias.TableExist(automation::LCase(table)) << "\n";
    auto indexes = alias.GetTableIndexes(table, "");
    out << "indexes: " << listOf(indexes) << "\n";
    for (const auto& index : itemTexts(*indexes)) {
        // A listed index is its name, a blank and its flags, as in "u_cb U" or "plain ". Cutting
        // at the last blank gives "u_cb" and "plain", and keeps blanks within a name.
        std::string name = index.substr(0, index.rfind(' '));
        out << "index columns " << name << ": " << listOf(alias.GetIndexColumns(table, name, "")) << "\n";
    }
    // The driver's own catalogue takes the schema apart from the table.
    const std::size_t dot = table.find('.');
    // "other.elsewhere" gives the schema "other" and the table "elsewhere"; a name without a dot
    // is passed with an empty schema.
    const std::string schema = dot == std::string::npos ? "" : table.substr(0, dot);
    const std::string bare = dot == std::string::npos ? table : table.substr(dot + 1);
    std::string msg;
    // nativeRows takes msg by reference and reads it in its body, after the catalogue call has
    // filled it, whatever the order in which the two arguments are evaluated.
    out << "odbc columns:\n" << nativeRows(alias.GetColumnsFromODBC(schema, bare, msg), msg);
    out << "odbc primary key:\n" << nativeRows(alias.GetPrimaryKeyFromODBC(schema, bare, msg), msg);
    out << "odbc foreign keys:\n" << nativeRows(alias.GetForeignKeyFromODBC(schema, bare, msg), msg);
    out << "odbc indexes:\n" << nativeRows(alias.GetIndexFromODBC(schema, bare, msg), msg);
    return out.str();
}

std::string dumpCatalogue(DbAlias& alias, const Dialect& d) {
    std::ostringstream out;
    out << std::boolalpha;
    out << "tables: " << fixtureNamesOf(alias.GetTables()) << "\n";
    out << "views: " << fixtureNamesOf(alias.GetViews()) << "\n";
    // Synonyms and data types are listed unfiltered, so the golden file also depends on what the
    // server itself offers there.
    out << "synonyms: " << listOf(alias.GetSynonyms()) << "\n";
    out << "data types:\n" << rowsOf(alias.getDataTypes(), {"TYPE_NAME", "DATA_TYPE", "COLUMN_SIZE", "IS_LONG"});
    for (const auto& table : fixtureTables()) out << dumpTable(alias, table);
    if (!d.secondSchemaTable.empty()) out << dumpTable(alias, d.secondSchemaTable);
    if (!d.procedure.empty()) {
        std::string msg;
        out << "== procedure " << d.procedure << "\nodbc parameters:\n"
            << nativeRows(alias.GetParametersFromODBC("", d.procedure, msg), msg);
    }
    std::string msg;
    out << "odbc functions: SQLTables " << alias.IsOdbcFunOk("SQLTables", msg) << ", SQLProcedures "
        << alias.IsOdbcFunOk("SQLProcedures", msg) << ", Nonsense " << alias.IsOdbcFunOk("Nonsense", msg) << "\n";
    // The suffix is cut from the finished text in one go, which also covers names inside driver
    // messages.
    return withoutSuffix(out.str());
}

std::string goldenPath(const Dialect& d) {
    return std::string(ENGINE_TEST_FIXTURES) + "/catalogue/" + d.title + ".txt";
}

void expectGolden(const std::string& text, const Dialect& d) {
    const std::string path = goldenPath(d);
    // Setting the variable, to any value, rewrites the golden file from the present output. The
    // comparison below then reads back what was just written, so such a run checks nothing about
    // the catalogue.
    if (std::getenv("TARNWICK_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before the file is opened for reading.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::ifstream golden(path, std::ios::binary);
    // In a helper, ASSERT leaves the helper alone: the calling test goes on and still drops its
    // fixture.
    ASSERT_TRUE(golden) << path;
    const std::string expected((std::istreambuf_iterator<char>(golden)), {});
    EXPECT_EQ(text, expected) << "golden file " << path;
}

class AliasCatalogue : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override { useFreshNativeTempDir(); }
};

TEST_P(AliasCatalogue, ListsTheFixtureAsTheGoldenFileHoldsIt) {
    const Dialect& d = dialect(GetParam());
    std::shared_ptr<DbAlias> alias;
    std::shared_ptr<ado::Connection> setUp;
    // SQLite's fixture is made through the alias's own connection. On the servers a second
    // connection makes it, so the alias has to find tables that another session created.
    if (d.server == Server::Sqlite) {
        alias = fileAlias(freshSqliteFile({"PRAGMA foreign_keys = ON"}));
        setUp = alias->GetConnection();
    } else {
        TARNWICK_REQUIRE_SOURCE(source, d.server);
        alias = dsnAlias(source);
        setUp = openConnection(source);
    }
    // Process ids come round again, so an interrupted run may have left tables of the same names
    // on the server.
    runStatements(*setUp, dropFixture(d));
    runStatements(*setUp, fixtureSchema(d));
    expectGolden(dumpCatalogue(*alias, d), d);
    // After a refresh the alias's own table list must name the same fixture tables, in the same
    // order, as a fresh question to the catalogue.
    alias->Refresh();
    EXPECT_EQ(fixtureNamesOf(std::make_shared<automation::Collection>(alias->TableList())),
              fixtureNamesOf(alias->GetTables()));
    runStatements(*setUp, dropFixture(d));
    CloseAliasConnections(*alias);
}

INSTANTIATE_TEST_SUITE_P(Databases, AliasCatalogue,
                         ::testing::Values(Server::Sqlite, Server::Postgres, Server::MariaDb),
                         [](const auto& info) { return tarnwick::testing::serverName(info.param); });

// A table's key: its primary key, else the index Access names "Primarykey", else its first
// unique index in index order, else what the driver's own key catalogue says (nothing here).
TEST(AliasCatalogueKeys, KeysFallBackFromPrimaryToUniqueIndexes) {
    useFreshNativeTempDir();
    auto alias = fileAlias(freshSqliteFile({
        "create table keyed (a integer, b integer, primary key (b, a))",
        "create table named_key (a integer, b integer)",
        "create unique index Primarykey on named_key (b)",
        "create table unique_only (a integer, b integer, c integer)",
        "create unique index u_cb on unique_only (c, b)",
        "create index plain on unique_only (a)",
        "create table no_key (a integer)",
    }));
    // The columns come in the order of the key, not in that of the table, where a stands before b.
    EXPECT_EQ(listOf(alias->GetPrimarykey("keyed", "")), "[b, a]");
    EXPECT_EQ(listOf(alias->GetPrimarykey("named_key", "")), "[b]");
    // The index named plain is listed first but is not unique, so it is passed over for u_cb,
    // whose columns keep their index order.
    EXPECT_EQ(listOf(alias->GetPrimarykey("unique_only", "")), "[c, b]");
    EXPECT_EQ(listOf(alias->GetPrimarykey("no_key", "")), "none");
    // The flag U marks a unique index. An index without flags keeps the blank after its name,
    // which dumpTable relies on when it cuts the name off.
    EXPECT_EQ(listOf(alias->GetTableIndexes("unique_only", "")), "[plain , u_cb U]");
    CloseAliasConnections(*alias);
}

TEST(AliasCatalogueFailures, AClosedAliasOpensAgainForItsCatalogue) {
    auto alias = fileAlias(freshSqliteFile({"create table t (id integer primary key)"}));
    EXPECT_EQ(listOf(alias->GetTables()), "[t]");
    alias->CloseConnection();
    EXPECT_FALSE(alias->IsOpened());
    // Nothing reopens the alias explicitly after the check above; asking for its tables is enough.
    EXPECT_EQ(listOf(alias->GetTables()), "[t]");
    EXPECT_TRUE(alias->TableExist("T"));
}

TEST(AliasCatalogueFailures, ABrokenAliasRaisesOrReportsWhy) {
    useFreshNativeTempDir();
    auto alias = CreateDbAlias({"broken", "", "tarnwick_nosuch", "", ""});
    // Has to exist before the first question, since the count below expects a message from each of
    // the five.
    ShownMessages shown;
    for (const auto& ask : std::vector<std::function<void()>>{
             [&] { alias->GetTables(); }, [&] { alias->GetColumns("t", ""); }, [&] { alias->TableExist("t"); },
             [&] { alias->getDataTypes(); }, [&] { alias->GetPrimarykey("t", ""); }}) {
        try {
            ask();
            ADD_FAILURE() << "a catalogue came from a data source that does not exist";
        } catch (const automation::EngineError& error) {
            // The driver's own text has to reach the caller within the engine's error.
            EXPECT_NE(error.description().find("Data source name not found"), std::string::npos) << error.description();
        }
    }
    // A failed opening is reported anew each time: five questions, five messages, besides the five
    // errors raised.
    EXPECT_EQ(shown.texts().size(), 5u);
    std::string msg;
    // The driver's catalogue does not raise as the questions above do: it returns nothing and
    // gives the reason in msg.
    EXPECT_FALSE(alias->GetColumnsFromODBC("", "t", msg));
    EXPECT_TRUE(msg.starts_with("Cannot open database tarnwick_nosuch: ")) << msg;
    EXPECT_FALSE(alias->IsOdbcFunOk("SQLTables", msg));
    EXPECT_NE(msg, "");
}

TEST(AliasCatalogueFailures, AFileAliasWithoutConnectionHasNoKeysToList) {
    const std::string folder = tarnwick::testing::makeTempFolder("texts");
    std::ofstream(folder + "/a.txt") << "id\r\n";
    auto alias = fileAlias(folder + "/*.txt");
    // Views of a text alias are an empty collection, not a missing one, whereas asking for a key
    // raises an error.
    EXPECT_EQ(listOf(alias->GetViews()), "[]");
    try {
        alias->GetPrimarykey("a", "");
        ADD_FAILURE() << "a key of a text file";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), EngineErrorNumber(26));
        EXPECT_EQ(error.description(), "No database connection opened for test");
    }
    // The folder goes before the tables are asked for. That failure is shown as a message and
    // returns no collection, instead of raising.
    std::filesystem::remove_all(folder);
    ShownMessages shown;
    EXPECT_FALSE(alias->GetTables());
    EXPECT_EQ(shown.texts(), std::vector<std::string>{"cannot get table names for " + folder + "/*.txt"});
}

}  // namespace
