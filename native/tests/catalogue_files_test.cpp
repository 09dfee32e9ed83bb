// Catalogue files of a fixture schema on the real drivers, compared with golden files.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "vumo/vumo.h"
#include "vumo_test_support.h"

namespace {

using namespace vumo::testing;

constexpr size_t kMessageSize = 256;

// The fixture's names carry the process's suffix; the golden files hold them without it.
std::string suffix() { return "_" + std::to_string(::getpid()); }
// In a process numbered 4711, "order" becomes vumo_cat_order_4711. Processes testing on one server
// at the same time so keep their tables apart, and the stem does not clash with the SQL keyword.
std::string named(const std::string& stem) { return "vumo_cat_" + stem + suffix(); }

std::string withoutSuffix(std::string text) {
    const std::string mark = suffix();
    // After an erase the position already points at the text that followed the mark, so the search
    // goes on from there without a step. The mark is never empty, which lets the loop end.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) text.erase(at, mark.size());
    return text;
}

std::string goldenFolder(const DriverCase& driver) {
    return std::string(VUMO_TEST_SOURCE_DIR) + "/golden/catalogue/" + driver.name;
}

// A region keyed by two columns; customers referring to regions (cascading deletes), to
// themselves, and referred to by orders and twice by transfers (keys without names on SQLite);
// a unique and a non-unique index over several columns.
std::vector<std::string> fixtureSchema(Server server) {
    // Tables are created before those that refer to them: region, customer, then order and
    // transfer. dropFixture() goes the other way, because a server may refuse to drop a table that
    // foreign keys still point to.
    const std::string region = named("region"), customer = named("customer"), order = named("order");
    std::vector<std::string> sql = {
        "CREATE TABLE " + region +
            " (country CHAR(2) NOT NULL, code INTEGER NOT NULL, name VARCHAR(40), PRIMARY KEY (country, code))",
        "CREATE TABLE " + customer +
            " (id INTEGER NOT NULL PRIMARY KEY, country CHAR(2), region INTEGER, email VARCHAR(80) NOT NULL,"
            " parent_id INTEGER, score NUMERIC(9,2), note TEXT,"
            " CONSTRAINT " +
            named("customer_region") + " FOREIGN KEY (country, region) REFERENCES " + region +
            " (country, code) ON DELETE CASCADE,"
            " CONSTRAINT " +
            named("customer_parent") + " FOREIGN KEY (parent_id) REFERENCES " + customer + " (id))",
        "CREATE UNIQUE INDEX " + named("customer_email") + " ON " + customer + " (email)",
        "CREATE INDEX " + named("customer_place") + " ON " + customer + " (country, region, email)",
        "CREATE TABLE " + order + " (id INTEGER NOT NULL PRIMARY KEY, customer_id INTEGER, CONSTRAINT " +
            named("order_customer") + " FOREIGN KEY (customer_id) REFERENCES " + customer +
            " (id) ON UPDATE CASCADE ON DELETE SET NULL)",
        "CREATE TABLE " + named("transfer") + " (id INTEGER NOT NULL PRIMARY KEY, from_id INTEGER REFERENCES " +
            customer + " (id), to_id INTEGER REFERENCES " + customer + " (id))",
    };
    // Only PostgreSQL gets the function. Its parameters cover the three modes IN, OUT and INOUT,
    // and its query returns share and rest, the two values that come out.
    if (server == Server::Postgres) {
        sql.push_back("CREATE FUNCTION " + named("split") +
                      " (IN whole NUMERIC, IN parts INTEGER, OUT share NUMERIC, INOUT rest NUMERIC)"
                      " AS 'SELECT whole / parts, whole - whole / parts * parts' LANGUAGE SQL");
    }
    return sql;
}

std::vector<std::string> dropFixture(Server server) {
    std::vector<std::string> sql = {"DROP TABLE " + named("transfer"), "DROP TABLE " + named("order"),
                                    "DROP TABLE " + named("customer"), "DROP TABLE " + named("region")};
    // The name without a parameter list is enough, as the fixture creates a single function of
    // that name.
    if (server == Server::Postgres) sql.push_back("DROP FUNCTION " + named("split"));
    return sql;
}

class CatalogueFiles : public ::testing::TestWithParam<DriverCase> {
protected:
    void open(const tarnwick::testing::DataSource& source) {
        channel_ = std::make_unique<OpenChannel>(connectionStringFor(source));
        ASSERT_GE(conn(), 0);
        // Leftovers of a run with the same process number are removed first. Errors are ignored,
        // since the objects usually do not exist; each statement of the schema after it must
        // succeed.
        for (const std::string& sql : dropFixture(GetParam().server)) executeSql(conn(), sql);
        for (const std::string& sql : fixtureSchema(GetParam().server)) ASSERT_TRUE(executeSql(conn(), sql));
        // PostgreSQL's tables land in its default schema, "public"; the other servers are asked
        // with an empty schema name.
        schema_ = GetParam().server == Server::Postgres ? "public" : "";
    }
    // This also runs after open() failed half way, so some drops may find nothing; their results
    // are not checked.
    void TearDown() override {
        if (channel_ && conn() >= 0)
            for (const std::string& sql : dropFixture(GetParam().server)) executeSql(conn(), sql);
    }
    int32_t conn() const { return channel_->handle(); }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    // The file's text against the golden file of the driver; TARNWICK_UPDATE_GOLDEN=1 writes it.
    void expectGolden(const std::string& file, const std::string& golden) {
        expectGoldenText(readWholeFile(file), golden);
    }
    void expectGoldenText(const std::string& text, const std::string& golden) {
        // The suffix goes before both writing and comparing, so the golden files do not depend on
        // the process that made them.
        const std::string actual = withoutSuffix(text);
        const std::string goldenPath = goldenFolder(GetParam()) + "/" + golden;
        // With the variable set, the golden file is rewritten first and then compared with the
        // text just written, so such a run passes whatever the output was. The change in the
        // golden files has to be read by a person.
        if (std::getenv("TARNWICK_UPDATE_GOLDEN")) {
            std::filesystem::create_directories(goldenFolder(GetParam()));
            writeWholeFile(goldenPath, actual);
        }
        // A missing golden file is reported by its path instead of as a difference from an empty
        // text. The assertion leaves only this function; the calling test goes on.
        ASSERT_TRUE(std::filesystem::exists(goldenPath)) << goldenPath;
        EXPECT_EQ(actual, readWholeFile(goldenPath)) << "golden file " << goldenPath;
    }

    std::unique_ptr<OpenChannel> channel_;
    std::string schema_;
    std::string folder_ = freshFolder();
    char err_[kMessageSize] = "";
};

// The return has to stand in the test body itself, because a failed assertion in open() ends only
// open().
#define OPEN_DRIVER()                                   \
    TARNWICK_REQUIRE_SOURCE(source, GetParam().server); \
    open(source);                                       \
    if (HasFatalFailure()) return

TEST_P(CatalogueFiles, ColumnsOfEachTable) {
    OPEN_DRIVER();
    for (const char* table : {"region", "customer"}) {
        const std::string file = path(std::string(table) + ".columns");
        ASSERT_EQ(GetSqlColumns(conn(), schema_.c_str(), named(table).c_str(), file.c_str(), err_), 0) << err_;
        expectGolden(file, std::string("columns_") + table + ".txt");
    }
    // Neither successful call may have left a message in the shared buffer, which starts empty for
    // each test.
    EXPECT_STREQ(err_, "");
}

TEST_P(CatalogueFiles, IndexesWithTheirColumns) {
    OPEN_DRIVER();
    const std::string file = path("customer.index");
    ASSERT_EQ(GetSqlIndex(conn(), schema_.c_str(), named("customer").c_str(), file.c_str(), err_), 0) << err_;
    EXPECT_STREQ(err_, "");
    expectGolden(file, "index_customer.txt");
}

// The key of region spans country and code, while customer has id alone, so the two golden files
// show both forms.
TEST_P(CatalogueFiles, CompositeAndSingleColumnPrimaryKeys) {
    OPEN_DRIVER();
    for (const char* table : {"region", "customer"}) {
        const std::string file = path(std::string(table) + ".pk");
        ASSERT_EQ(GetSqlPrimaryKey(conn(), schema_.c_str(), named(table).c_str(), file.c_str(), err_), 0) << err_;
        expectGolden(file, std::string("pk_") + table + ".txt");
    }
}

TEST_P(CatalogueFiles, ForeignKeysOnBothSides) {
    OPEN_DRIVER();
    // The table customer refers to region and to itself, and is referred to by order once and by
    // transfer twice. The golden files fix what each side value yields; a value of 4 is refused,
    // as CatalogueExports checks.
    for (const int32_t side : {1, 2, 3}) {
        const std::string file = path("customer.fk" + std::to_string(side));
        ASSERT_EQ(GetSqlForengnKey(conn(), schema_.c_str(), named("customer").c_str(), file.c_str(), err_, side), 0)
            << err_;
        EXPECT_STREQ(err_, "");
        expectGolden(file, "fk_customer_side" + std::to_string(side) + ".txt");
    }
}

TEST_P(CatalogueFiles, ProcedureParameters) {
    OPEN_DRIVER();
    const std::string file = path("split.params");
    // The function exists on PostgreSQL only. On another driver the name is unknown, and the call
    // must still return 0 and write its file.
    ASSERT_EQ(GetSqlProcedureColumns(conn(), schema_.c_str(), named("split").c_str(), file.c_str(), err_), 0) << err_;
    expectGolden(file, "params_split.txt");
}

TEST_P(CatalogueFiles, ATableWithoutColumnsOrKeysGivesTheHeaderAlone) {
    OPEN_DRIVER();
    const std::string file = path("none.columns");
    // An unknown table is no error: the result is 0 and the file holds just the header line, with
    // commas for columns and a bar for primary keys.
    ASSERT_EQ(GetSqlColumns(conn(), schema_.c_str(), "vumo_no_such_table", file.c_str(), err_), 0) << err_;
    EXPECT_EQ(readWholeFile(file), "ColumnName,DataType,Length,Precision,Scale,Nullable,OdbcType\r\n");
    ASSERT_EQ(GetSqlPrimaryKey(conn(), schema_.c_str(), "vumo_no_such_table", file.c_str(), err_), 0) << err_;
    EXPECT_EQ(readWholeFile(file), "PkName|Columns\r\n");
}

TEST_P(CatalogueFiles, TheDriverIsAskedForItsCatalogueFunctions) {
    OPEN_DRIVER();
    char msg[kMessageSize] = "untouched";
    // The name is matched without regard to case. An unknown or null name gives 0, and a question
    // about a single name does not touch the message buffer; only "ALL" writes the list of
    // functions there.
    EXPECT_EQ(IsOdbcFunOk(conn(), "sqltables", msg), 1);
    EXPECT_EQ(IsOdbcFunOk(conn(), "SQLPrimaryKeys", msg), 1);
    EXPECT_EQ(IsOdbcFunOk(conn(), "SQLColumns", msg), 0) << "not one of the six names";
    EXPECT_EQ(IsOdbcFunOk(conn(), nullptr, msg), 0);
    EXPECT_STREQ(msg, "untouched");
    EXPECT_EQ(IsOdbcFunOk(conn(), "ALL", msg), 1);
    expectGoldenText(msg, "functions.txt");
}

TEST_P(CatalogueFiles, QueryColumnsAreDescribedLineByLine) {
    OPEN_DRIVER();
    // The 16 bytes after the 6000 the callers provide must keep their '#', which the loop further
    // down checks after the oversized query.
    std::vector<char> out(6000 + 16, '#');
    const std::string query = "SELECT id, email AS \"it's\", country FROM " + named("customer");
    ASSERT_EQ(GetQryColumns(conn(), query.c_str(), out.data(), err_), 0) << err_;
    const std::string lines = out.data();
    EXPECT_EQ(lines.find("< col_number='1' name='id' type='SQL_INTEGER' size='"), 0u) << lines;
    // The alias it's holds a quote that would end the attribute early, so the column is named by
    // its position instead: second column, fld02.
    EXPECT_NE(lines.find("< col_number='2' name='fld02' type='"), std::string::npos) << lines;
    EXPECT_NE(lines.find("< col_number='3' name='country' type='"), std::string::npos) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3);

    // A query too wide for the callers' 6000 bytes is refused, never written past them.
    std::string wide = "SELECT ";
    // Each line takes at least 50 characters, 27 of them the column's name, so 200 columns need
    // over 10,000 and cannot fit into 5999.
    for (int i = 0; i < 200; ++i)
        wide += (i ? ", id AS a_rather_long_column_name_" : "id AS a_rather_long_column_name_") + std::to_string(i);
    wide += " FROM " + named("customer");
    EXPECT_EQ(GetQryColumns(conn(), wide.c_str(), out.data(), err_), -1);
    EXPECT_STREQ(err_, "Column descriptions exceed 5999 characters.");
    for (size_t i = 6000; i < out.size(); ++i) ASSERT_EQ(out[i], '#');

    EXPECT_EQ(GetQryColumns(conn(), "SELECT nothing FROM nowhere", out.data(), err_), -1);
    EXPECT_STRNE(err_, "");
}

// A driver added here needs golden files in a folder of its own name, or expectGolden() fails.
INSTANTIATE_TEST_SUITE_P(Drivers, CatalogueFiles, ::testing::Values(allDrivers()[0], allDrivers()[1]), driverCaseName);

TEST(CatalogueExports, FailuresGiveTheirMessages) {
    char err[kMessageSize] = "";
    EXPECT_EQ(GetSqlColumns(7, "", "t", "/tmp/x", err), -1);
    EXPECT_STREQ(err, "Cannot find channel handle");
    EXPECT_EQ(GetSqlForengnKey(-1, "", "t", "/tmp/x", err, 3), -1);
    EXPECT_EQ(IsOdbcFunOk(50, "All", err), -1);
    EXPECT_STREQ(err, "Cannot find channel handle");

    // From here on the channel is valid, so the failures below come from the file path and the
    // side value.
    OpenChannel channel(freshSqliteFile());
    ASSERT_GE(channel.handle(), 0);
    const std::string folder = freshFolder();
    EXPECT_EQ(GetSqlIndex(channel.handle(), "", "t", (folder + "/no/such/folder/f.txt").c_str(), err), -1);
    EXPECT_STREQ(err, "Cannot open file.");
    const std::string fkFile = folder + "/fk.txt";
    EXPECT_EQ(GetSqlForengnKey(channel.handle(), "", "t", fkFile.c_str(), err, 4), -1);
    EXPECT_STREQ(err, "Failed to get FK.");
    // The side value is refused before the output file is created, so a bad call leaves no empty
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(fkFile));
    std::strcpy(err, "kept");
    EXPECT_EQ(GetSqlColumns(channel.handle(), nullptr, "t", (folder + "/c.txt").c_str(), err), 0);
    // A null schema is accepted, and success leaves the message buffer as it was. Callers must
    // therefore judge by the result, since an old message may still stand there.
    EXPECT_STREQ(err, "kept");
}

}  // namespace
