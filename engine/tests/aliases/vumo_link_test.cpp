// The engine's link to the native library on real drivers: connections, statements and
// their results as recordsets, transfers, transactions, blobs, facts of the source and the
// catalogue.
#include "aliases/vumo_link.h"
#include "alias_test_support.h"

#include "automation/engine_error.h"
#include "zelk/engine_errors.h"
#include "zelk/special_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace zelk;
using namespace zelk::test_support;
using Rows = std::vector<std::vector<std::optional<std::string>>>;

// The tests open links to SQLite files or to a server and check what comes back through the
// helpers below: run executes one statement from handle to results, rowsOf turns a result into
// texts, and raisedText turns an expected error into its description. Each test begins with a
// fresh temporary folder for the native library, set before its first link exists.
class VumoLinkTest : public ::testing::Test {
protected:
    void SetUp() override { useFreshNativeTempDir(); }
};

// The description of the engine error that the call raises ("" when it raises none).
template <typename Call>
std::string raisedText(Call call) {
    // Only engine errors are caught; any other exception leaves the helper and fails the test.
    try {
        call();
    } catch (const automation::EngineError& error) {
        // The link is expected to raise its errors under this one number. The check does not stop
        // the helper, so the description is still returned and compared.
        EXPECT_EQ(error.number(), EngineErrorNumber(43)) << error.description();
        return error.description();
    }
    return "";
}

// The results stay usable after the statement is closed, since they are returned only then. With a
// rowMax of 0 or below, all rows are read.
std::shared_ptr<automation::Collection> run(VumoLink& link, const std::string& query, std::int32_t rowMax = 0) {
    const std::int16_t statement = link.PrepareQuery(query);
    std::int32_t arraySize = 1;
    auto results = link.ExecuteQueryTop(statement, rowMax, arraySize);
    link.CloseQuery(statement);
    return results;
}

// The index counts from 1 and must point at a recordset; a statement that only changes rows leaves
// a plain number there instead.
Rows rowsOf(const automation::Collection& results, std::size_t index = 1) {
    return rowTexts(*results.item(index).object<ado::Recordset>());
}

// A SQLite file with a table t of the rows (id 1..rows, name "n" + id).
std::string sqliteWithRows(int rows) {
    // One transaction around the inserts spares SQLite a commit for each row, which matters for
    // the test with 1000 of them.
    std::vector<std::string> statements{"create table t (id integer primary key, name varchar(20))", "begin"};
    for (int i = 1; i <= rows; ++i)
        statements.push_back("insert into t values (" + std::to_string(i) + ", 'n" + std::to_string(i) + "')");
    statements.push_back("commit");
    return freshSqliteFile(statements);
}

TEST_F(VumoLinkTest, ConnectTakesTheDataSourceNameForItsMessages) {
    // The key is found in either case and at any place in the string, and its value runs to the
    // next semicolon or the end with blanks trimmed. A key that merely ends in "dsn", as in
    // "xdsn=abc", does not count, and a file path gives no name.
    struct Case {
        std::string connection;
        std::string dsnName;
    } cases[] = {
        {"DSN=tarnwick_nosuch_1;UID=scott", "tarnwick_nosuch_1"},
        {"uid=scott; dsn= tarnwick_nosuch_2 ;pwd=tiger", "tarnwick_nosuch_2"},
        {"dsn=tarnwick_nosuch_3", "tarnwick_nosuch_3"},
        {"xdsn=abc;uid=x", ""},
        {"/nowhere/missing.db", ""},
    };
    for (const auto& c : cases) {
        VumoLink link;
        const std::string text = raisedText([&] { link.Connect(c.connection); });
        // The name is there even though the connection failed, because the error message needs it.
        EXPECT_EQ(link.DsnName(), c.dsnName) << c.connection;
        // Without a name the text starts with "Cannot open database : ", the blank before the
        // colon included.
        EXPECT_TRUE(text.starts_with("Cannot open database " + c.dsnName + ": ")) << text;
        EXPECT_FALSE(link.IsConnected());
        // The password of the second case must not reach the message.
        EXPECT_EQ(text.find("tiger"), std::string::npos);
    }
}

TEST_F(VumoLinkTest, ALinkWithoutConnectionRefusesItsWork) {
    VumoLink link;
    // The two blanks surround the data source name, which is empty on this link.
    EXPECT_EQ(raisedText([&] { link.PrepareQuery("select 1"); }), "Database  not opened.");
    link.Connect(freshSqliteFile());
    // The link is open by now, so it is the handle that is refused and not the missing connection.
    EXPECT_EQ(raisedText([&] { link.CloseQuery(-1); }), "Invalid query handle.");
    std::int32_t size = 1;
    EXPECT_EQ(raisedText([&] { link.ExecuteQuery(-1, size); }), "Invalid query handle.");
    link.Disconnect();
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(raisedText([&] { link.ExecDirect("select 1"); }), "Database  not opened.");
    EXPECT_EQ(raisedText([&] { link.BeginTran(); }), "Database  not opened.");
    // Closing twice is an error and not a silent no-op, so callers have to know whether the link
    // is open.
    EXPECT_EQ(raisedText([&] { link.Disconnect(); }), "Cannot close database ");
    std::string msg;
    // The blob calls report a failure by returning false and filling msg, where the calls above
    // raise an error.
    EXPECT_FALSE(link.SaveBlob("select 1", "/tmp/never-written", msg));
    EXPECT_EQ(msg, "Database  not opened.");
}

TEST_F(VumoLinkTest, ResultsComeAsRecordsetsOnTheirFirstRowAndCounts) {
    VumoLink link;
    link.Connect(sqliteWithRows(1000));
    auto all = run(link, "select id, name from t order by id");
    ASSERT_EQ(all->count(), 1u);
    auto recordset = all->item(1).object<ado::Recordset>();
    EXPECT_EQ(recordset->recordCount(), 1000);
    EXPECT_EQ(recordset->absolutePosition(), 1);
    EXPECT_EQ(recordset->cursorLocation(), ado::adUseClient);
    // Loading the rows must not leave them marked as edits.
    EXPECT_TRUE(recordset->pendingChanges().empty());
    // The limit cuts 1000 rows to 100, while the negative limit on the next line reads them all.
    EXPECT_EQ(run(link, "select id from t order by id", 100)->item(1).object<ado::Recordset>()->recordCount(), 100);
    EXPECT_EQ(run(link, "select id from t", -5)->item(1).object<ado::Recordset>()->recordCount(), 1000);
    // A select that finds nothing still gives a recordset, one without rows.
    EXPECT_EQ(rowsOf(*run(link, "select id, name from t where id > 2000")), Rows{});

    // A statement without a result set gives its row count as the only item, here the ids 1 to 10.
    // ExecDirect returns such a count directly: ids 991 to 1000 are ten rows again.
    auto count = run(link, "update t set name = 'x' where id <= 10");
    ASSERT_EQ(count->count(), 1u);
    EXPECT_EQ(count->item(1).toInt32(), 10);
    EXPECT_EQ(link.ExecDirect("delete from t where id > 990"), 10);
}

TEST_F(VumoLinkTest, AStatementWithTwoResultsGivesARecordsetAndACount) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    VumoLink link;
    link.Connect(source.nativeConnectionString());
    const std::string table = uniqueName("two_results");
    link.ExecDirect("drop table if exists " + table);
    link.ExecDirect("create table " + table + " (id integer)");
    link.ExecDirect("insert into " + table + " values (1), (2), (3)");
    // Both statements travel in one string, and their results come in the same order. The select
    // runs first, so it sees 1 to 3 and not the 11 to 13 that the update leaves; the update then
    // counts its 3 rows.
    auto results = run(link, "select id from " + table + " order by id; update " + table + " set id = id + 10");
    ASSERT_EQ(results->count(), 2u);
    EXPECT_EQ(rowsOf(*results), (Rows{{"1"}, {"2"}, {"3"}}));
    EXPECT_EQ(results->item(2).toInt32(), 3);
    link.ExecDirect("drop table " + table);
}

TEST_F(VumoLinkTest, LongColumnsAreRefusedUnlessTheResultHasNoRows) {
    VumoLink link;
    // Both tables have the same long column and differ only in having a row, so the two queries
    // show that the refusal depends on the data and not on the column alone.
    link.Connect(freshSqliteFile({"create table t (id integer, memo text)", "create table e (id integer, memo text)",
                                  "insert into t values (1, 'long')"}));
    EXPECT_EQ(raisedText([&] { run(link, "select id, memo from t"); }),
              "Do not include LongVarChar/LongVarBinary field in regular query.");
    auto empty = run(link, "select id, memo from e");
    auto recordset = empty->item(1).object<ado::Recordset>();
    // The columns are still described when there are no rows, the long one included.
    EXPECT_EQ(recordset->recordCount(), 0);
    EXPECT_EQ(recordset->fields().count(), 2u);
}

TEST_F(VumoLinkTest, DatesThatAreNoDatesComeBackNull) {
    VumoLink link;
    // SQLite stores any text in a date column, so zero dates and plain words really get as far as
    // the link.
    link.Connect(freshSqliteFile({"create table t (id integer, d date, ts timestamp)",
                                  "insert into t values (1, '2024-02-29', '2024-02-29 13:14:15')",
                                  "insert into t values (2, '0000-00-00', '0000-00-00 00:00:00')",
                                  "insert into t values (3, 'soon', 'later')"}));
    // Only the unreadable value becomes null; its row and its id are kept.
    EXPECT_EQ(rowsOf(*run(link, "select id, d, ts from t order by id")),
              (Rows{{"1", "2024-02-29", "2024-02-29 13:14:15"},
                    {"2", std::nullopt, std::nullopt},
                    {"3", std::nullopt, std::nullopt}}));
}

TEST_F(VumoLinkTest, TransfersRunOnTheWriteLinkAndCountTheirRows) {
    VumoLink source;
    source.Connect(sqliteWithRows(20));
    VumoLink target;
    // Id 5 is taken beforehand, so one of the 20 rows to be copied breaks the primary key. The
    // transfer goes on after it, which gives 19 written and 1 failed.
    target.Connect(freshSqliteFile(
        {"create table t (id integer primary key, name varchar(20))", "insert into t values (5, 'taken')"}));
    // Starting from -1 shows that the call sets both counts, also when one of them is 0.
    std::int32_t ok = -1, failed = -1;
    // Each statement is followed by the link it runs on, first the one that writes and then the
    // one that reads.
    target.FastDataTransfer("insert into t values (?, ?)", target, "select id, name from t", source, ok, failed);
    EXPECT_EQ(ok, 19);
    EXPECT_EQ(failed, 1);

    VumoLink control;
    control.Connect(
        freshSqliteFile({"create table c (id integer)", "insert into c values (3)", "insert into c values (4)"}));
    ok = failed = -1;
    // The ids 3 and 4 from the control link fill the question mark of the select one after the
    // other. Each row it finds, such as ('chosen', 3), then fills those of the update in order, so
    // the select must list its columns as the update needs them.
    target.ChosenDataTransfer("update t set name = ? where id = ?", target, "select 'chosen', id from t where id = ?",
                              source, "select id from c", control, ok, failed);
    EXPECT_EQ(ok, 2);
    EXPECT_EQ(failed, 0);
    // Id 5 was not in the control table and keeps "taken", which also shows that the failed insert
    // before did not replace it.
    EXPECT_EQ(rowsOf(*run(target, "select name from t where id in (3, 4, 5) order by id")),
              (Rows{{"chosen"}, {"chosen"}, {"taken"}}));

    // The writing link is still open, so the error comes from the closed reading link. This
    // message has no full stop at its end, unlike that of the other calls.
    source.Disconnect();
    EXPECT_EQ(raisedText([&] {
                  target.FastDataTransfer("insert into t values (?, ?)", target, "select id, name from t", source, ok,
                                          failed);
              }),
              "Database  not opened");
}

TEST_F(VumoLinkTest, TransactionsAreUndone) {
    VumoLink link;
    link.Connect(sqliteWithRows(3));
    link.BeginTran();
    link.ExecDirect("delete from t");
    link.RollbackTran();
    // The delete had emptied the table, so three rows can only mean that it was undone.
    EXPECT_EQ(rowsOf(*run(link, "select count(*) from t")), Rows{{"3"}});
    link.BeginTran();
    link.ExecDirect("delete from t where id = 1");
    link.CommitTran();
    // A second transaction works on the same link after the rollback, and its commit keeps the
    // delete.
    EXPECT_EQ(rowsOf(*run(link, "select count(*) from t")), Rows{{"2"}});
}

TEST_F(VumoLinkTest, BlobsGoBetweenFilesAndColumns) {
    const std::string folder = tarnwick::testing::makeTempFolder("blobs");
    std::string bytes;
    // Steps of 7 run through all 256 byte values before repeating, so zero bytes and line ends are
    // among the data and would expose any handling as text.
    for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7);
    std::ofstream(folder + "/in.bin", std::ios::binary) << bytes;
    VumoLink link;
    link.Connect(freshSqliteFile({"create table b (id integer, data blob)", "insert into b values (1, null)"}));
    // The old text must be gone after a success, so msg can be reused from call to call.
    std::string msg = "old";
    EXPECT_TRUE(link.LoadBlob("update b set data = ? where id = 1", folder + "/in.bin", msg)) << msg;
    EXPECT_EQ(msg, "");
    EXPECT_TRUE(link.SaveBlob("select data from b where id = 1", folder + "/out.bin", msg)) << msg;
    std::ifstream out(folder + "/out.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), {}), bytes);
    // A missing file is reported by false and a text in msg, not by an exception.
    EXPECT_FALSE(link.LoadBlob("update b set data = ? where id = 1", folder + "/missing.bin", msg));
    EXPECT_NE(msg, "");
}

TEST_F(VumoLinkTest, FactsOfTheSource) {
    VumoLink link;
    const std::string file = freshSqliteFile({"create table t (id integer)"});
    link.Connect(file);
    EXPECT_EQ(link.GetProperty("DBMS_NAME"), "SQLite");
    // A database name as long as a path is read whole.
    EXPECT_EQ(link.GetProperty("DATABASE_NAME"), file);
    // An unknown fact gives an empty text and raises nothing.
    EXPECT_EQ(link.GetProperty("NO_SUCH_FACT"), "");
    EXPECT_NE(link.GetDbInfo(), "");
    EXPECT_TRUE(link.FastReadOk());
    EXPECT_EQ(link.WaitTableReady("t", 0), 0);
    EXPECT_EQ(link.WaitTableReady("t", 1), -1);

    automation::Collection definitions;
    std::string types;
    // The return value is the error text, so "" means success. Two columns must give two
    // definitions and a list of types with a comma in it; the type names themselves are left open.
    EXPECT_EQ(link.GetQryFields("select id, 'x' as word from t", &definitions, types, nullptr, nullptr), "");
    EXPECT_EQ(definitions.count(), 2u);
    EXPECT_NE(types.find(','), std::string::npos) << types;
    // The collection of definitions may be null, and a bad column is reported in the returned
    // text.
    EXPECT_NE(link.GetQryFields("select nosuch from t", nullptr, types, nullptr, nullptr), "");
}

TEST_F(VumoLinkTest, CataloguePseudoStatementsGiveRecordsets) {
    VumoLink link;
    link.Connect(freshSqliteFile({"create table parent (id integer primary key)",
                                  "create table child (id integer, parent_id integer references parent(id))",
                                  "create view v as select id from parent"}));
    auto keys = link.GetPrimarykey("parent");
    EXPECT_EQ(keys->recordCount(), 1);
    // Fields are counted from 0, and the order is that of the ODBC catalogue calls: for primary
    // keys the column name is the fourth field, for tables the table name is the third.
    EXPECT_EQ(keys->fields().item(3u).value().toString(), "id");
    // The call takes the table that is referred to: parent has no foreign key itself, but child
    // points at it.
    EXPECT_EQ(link.GetForeignKey("parent")->recordCount(), 1);
    // The type works as a filter, so the two tables of this file are not listed beside the view.
    auto views = link.GetTableList("VIEW");
    ASSERT_EQ(views->recordCount(), 1);
    EXPECT_EQ(views->fields().item(2u).value().toString(), "v");
}

// Gathers the catalogue files now in the product's temporary folder, so that a test can compare
// the folder before and after its calls. Files count only if their names start with "ZelkTemp" and
// also hold an underscore.
std::vector<std::string> catalogueFilesLeft() {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(GetProductTempFolder("Tarnwick"))) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("ZelkTemp") && name.find("_") != std::string::npos) left.push_back(name);
    }
    return left;
}

TEST_F(VumoLinkTest, CatalogueFilesComeBackAsRecordsets) {
    VumoLink link;
    link.Connect(freshSqliteFile({"create table parent (id integer, code varchar(5), primary key (id, code))",
                                  "create table \"my child\" (id integer primary key, amount numeric(9,2), pid integer,"
                                  " pcode varchar(5), foreign key (pid, pcode) references parent(id, code))",
                                  "create unique index child_amount on \"my child\" (amount)"}));
    // Taken before the first catalogue call, so files that were already there do not fail the
    // comparison at the end.
    const auto before = catalogueFilesLeft();
    std::string msg = "old";
    // The name with a blank is passed in quotes here and without them to GetIndex below; both
    // forms find the table.
    auto columns = link.GetColumns("", "\"my child\"", msg);
    ASSERT_TRUE(columns) << msg;
    EXPECT_EQ(msg, "");
    // Unlike the results of a query, this recordset stands behind its last row, so a caller has to
    // move to the first one before reading fields.
    EXPECT_TRUE(columns->eof());
    EXPECT_EQ(columns->fields().count(), 7u);
    EXPECT_EQ(columns->fields().item(0u).name(), "ColumnName");
    // The type of a NUMERIC(9,2) column holds the separator; it stays one value.
    EXPECT_EQ(rowTexts(*columns)[1][0], "amount");
    EXPECT_EQ(rowTexts(*columns)[1][1], "numeric(9,2)");
    EXPECT_EQ(rowTexts(*columns)[1][6], "SQL_DOUBLE");

    auto key = link.GetPK("", "parent", msg);
    ASSERT_TRUE(key) << msg;
    ASSERT_EQ(rowTexts(*key).size(), 1u);
    // A key of two columns makes one row, with the column names joined in a single value. That
    // value holds a comma as well and must not be split.
    EXPECT_EQ(rowTexts(*key)[0][1], "id, code");
    auto foreign = link.GetFK("", "parent", msg);
    ASSERT_TRUE(foreign) << msg;
    // The foreign key spans two columns and still counts as one row.
    EXPECT_EQ(foreign->recordCount(), 1);
    auto index = link.GetIndex("", "my child", msg);
    ASSERT_TRUE(index) << msg;
    // Only a lower bound: child_amount must be listed, and other indexes may appear beside it.
    EXPECT_GE(index->recordCount(), 1);
    // The four calls above must have removed the files they worked with.
    EXPECT_EQ(catalogueFilesLeft(), before);

    std::string functions;
    EXPECT_TRUE(link.OdbcFunOk("SQLTables", functions));
    EXPECT_FALSE(link.OdbcFunOk("SQLNoSuchFunction", functions));
}

}  // namespace
