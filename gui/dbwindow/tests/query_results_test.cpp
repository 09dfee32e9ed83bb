/*
 * Drives database windows through their query box, menus and object tree, and checks what each run
 * leaves behind: the grid or the text box, the status panels, the remembered query text and the
 * long values kept outside the grid. A statement takes the ordinary run, or the blob path when the
 * ordinary one refuses a long column. Expected messages are registered before the action that
 * raises them, so those pairs must keep their order. The sources are SQLite, PostgreSQL and
 * MariaDB.
 */
#include "dbwindow/query_results.h"
#include "dbwindow/dbo_tree.h"
#include "dbwindow/dlg_type_help.h"
#include "dbwindow/form_sub_main.h"
#include "dbwindow/object_tree.h"
#include "dbwindow/schema_views.h"
#include "dbwindow/sub_main_commands.h"

#include "query_window_fixture.h"
#include "window_fixture.h"

#include "common/framework/program_context.h"
#include "common/results/data_grid.h"
#include "common/testing/program_fixture.h"
#include "common/testing/window_look.h"

#include "zelk/db_alias.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "sqltext/identifiers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarnwick {
namespace {

using testing::fileContents;

class QueryResultsTest : public testing::QueryWindowFixture {};

// The ids 1 to 3 are what the counts below rest on: id < 3 touches two rows, id > 5 finds none,
// and row 3 ordered by id is 'three'.
const std::vector<std::string> kEmp{"CREATE TABLE emp (id INTEGER PRIMARY KEY, name VARCHAR(20))",
                                    "INSERT INTO emp VALUES (1, 'one'), (2, 'two'), (3, 'three')"};

// Blanks and line ends around the statement are cut before the alias prefix is put in front. A
// prefix that the user typed is kept as written and not doubled, and SALES finds the alias sales
// despite its case.
TEST_F(QueryResultsTest, AStatementRunsWithTheAliasPrefixAndShowsOneResult) {
    FormSubMain& form = openSqlite("sales", kEmp);
    run(form, "  \r\n\tselect id, name from emp order by id \r\n");
    EXPECT_EQ(form.queryResults().EzQuery(), "sales: select id, name from emp order by id");
    EXPECT_EQ(form.queryResults().EzTable(), "emp");
    EXPECT_EQ(panel(form, "ResCount"), "Result Count: 1");
    EXPECT_EQ(panel(form, "RowCount"), "Record Count: 3");
    EXPECT_TRUE(panel(form, "dT").startsWith("dt: ")) << panel(form, "dT").toStdString();
    // The label "dt: " is four characters long, so a longer text proves that a time follows it.
    EXPECT_GT(panel(form, "dT").size(), 4);
    EXPECT_FALSE(action(form, "next_res").isEnabled());
    // Rows are counted from 1 and columns from 0 here, so this is the name in the third row.
    EXPECT_EQ(cell(form, 3, 1), "three");

    run(form, "SALES: select name from emp where id = 2");
    EXPECT_EQ(form.queryResults().EzQuery(), "SALES: select name from emp where id = 2");
    EXPECT_EQ(cell(form, 1, 0), "two");

    // a statement error shows the driver's text over an empty result area: nothing of the
    // earlier result (its rows, its counts, its time) passes for this run's
    ui->expectMessageContaining("no_such_table");
    run(form, "select * from no_such_table");
    ui->verify();
    EXPECT_FALSE(form.DataGridQuery().isVisibleTo(&form));
    EXPECT_EQ(form.DataGridQuery().dataSource(), nullptr);
    EXPECT_TRUE(form.txtQResult().isVisibleTo(&form));
    EXPECT_EQ(form.txtQResult().toPlainText(), "");
    EXPECT_EQ(panel(form, "ResCount"), "Result Count:");
    EXPECT_EQ(panel(form, "RowCount"), "Record Count: ");
    EXPECT_EQ(panel(form, "dT"), "");
    // The edit tool must refuse as it does after a statement that gave no rows, otherwise it would
    // open on the query of the earlier run.
    ui->expectMessage("ZiRaDuviza cannot be used for this case");
    action(form, "mnuRuZuzad").trigger();
    ui->verify();
    // every text shows whole but the window's caption, whose file path is longer than the window
    for (const std::string& cut : testing::LookAtWindow(form, "database-window-after-failed-run"))
        EXPECT_NE(cut.find("caption \"sales: Database="), std::string::npos) << cut;

    // a run that ends without a result: the earlier result goes, and the time is this run's
    run(form, "SALES: select name from emp where id = 2");
    ASSERT_EQ(cell(form, 1, 0), "two");
    // Puts a text in the panel beforehand, so that the empty panel checked below proves that the
    // run cleared it.
    form.StatusPanel("general").setText("earlier");
    // Both messages belong to the one call below: first the complaint about the query, then the
    // notice that nothing came back.
    ui->expectMessageContaining("Invalid blob query").expectMessage("No result obtained");
    // Calls the blob run directly and not through the query box, so the text carries its alias
    // prefix already. Creating a table yields no result set, which is the case wanted here.
    form.queryResults().doExecuteBlobQuery("sales: create table b (x blob)");
    ui->verify();
    EXPECT_FALSE(form.DataGridQuery().isVisibleTo(&form));
    EXPECT_EQ(form.DataGridQuery().dataSource(), nullptr);
    EXPECT_EQ(panel(form, "general"), "");
    EXPECT_EQ(panel(form, "ResCount"), "Result Count:");
    EXPECT_EQ(panel(form, "RowCount"), "Record Count: ");
    EXPECT_TRUE(panel(form, "dT").startsWith("dt: ")) << panel(form, "dT").toStdString();
    EXPECT_GT(panel(form, "dT").size(), 4);
    EXPECT_FALSE(action(form, "next_res").isEnabled());

    // a blank box does nothing
    run(form, "SALES: select name from emp where id = 2");
    run(form, " \t\r\n");
    EXPECT_EQ(cell(form, 1, 0), "two");

    // The second argument takes the place of the usual "Result Count: 1" in the panel.
    form.queryResults().doExecuteQuery("select name from emp where id = 1", "EMP");
    EXPECT_EQ(panel(form, "ResCount"), "EMP");
    // The menu entry still answers with a message when there is no further result, whereas the
    // toolbar button is checked as disabled after such a run.
    ui->expectMessage("No next result");
    action(form, "mnuNextRes").trigger();
}

// An update has no result set, so its count is written as text and the grid is hidden. Ids 1 and 2
// match, hence two rows, while the record count panel keeps its bare label. The remembered query
// is empty, and both record tools refuse for that reason.
TEST_F(QueryResultsTest, RowCountsAndTextsGoToTheTextBox) {
    FormSubMain& form = openSqlite("sales", kEmp);
    run(form, "update emp set name = 'x' where id < 3");
    EXPECT_TRUE(form.txtQResult().isVisibleTo(&form));
    EXPECT_FALSE(form.DataGridQuery().isVisibleTo(&form));
    EXPECT_EQ(form.txtQResult().toPlainText(), "2 rows affected");
    EXPECT_EQ(panel(form, "RowCount"), "Record Count: ");
    EXPECT_EQ(form.queryResults().EzQuery(), "");
    ui->expectMessage("ZiRaDuviza cannot be used for this case");
    action(form, "RuZuzad").trigger();
    ui->expectMessage("Record Browser cannot be used for this case");
    action(form, "mnuRiRoro").trigger();
}

// Joining emp to itself already counts as several tables. The remembered query then becomes the
// marker "Only RiRoro", which stops the editing tool but lets the browsing command go on to its
// own answer.
TEST_F(QueryResultsTest, RecordToolsFollowTheFirstResult) {
    FormSubMain& form = openSqlite("sales", kEmp);
    run(form, "select a.id, b.name from emp a, emp b where a.id = b.id");
    EXPECT_EQ(form.queryResults().EzQuery(), "Only RiRoro");
    ui->expectMessage("ZiRaDuviza cannot be used to edit data from multiple tables or views");
    action(form, "RuZuzad").trigger();
    // the record browser is not part of this program's build yet: its command says so
    ui->expectMessage("Not available: the record tools are not part of this build.");
    action(form, "RiRoro").trigger();
    // A result without rows is reported as empty, and that answer comes in place of the message
    // about the missing record tools.
    run(form, "select * from emp where id > 5");
    ui->expectMessage("Recordset is empty");
    action(form, "RiRoro").trigger();
}

TEST_F(QueryResultsTest, TextColumnOverSqliteOdbcIsReadOrdinarily) {
    FormSubMain& form = openSqlite(
        "labodbc", {"CREATE TABLE memo (id INTEGER, body TEXT)", "INSERT INTO memo VALUES (1, 'short'), (2, NULL)"});
    // the SQLite3 driver reports TEXT as a plain text column: the ordinary read takes it
    std::string ordinary = "labodbc: select id, body from memo order by id";
    // Reads through the engine first, without the window, to show that the ordinary read accepts
    // this column. The window's result below then needs no detour through the blob path.
    EXPECT_EQ(engine->SQLRead(ordinary)->recordCount(), 2);
    run(form, "select id, body from memo order by id");
    ASSERT_TRUE(form.DataGridQuery().isVisibleTo(&form));
    EXPECT_EQ(shown(form).recordCount(), 2);
    EXPECT_EQ(cell(form, 1, 1), "short");
    EXPECT_EQ(panel(form, "ResCount"), "Result Count: 1");
    EXPECT_TRUE(panel(form, "dT").startsWith("dt: "));
    EXPECT_GT(panel(form, "dT").size(), 4);
}

// The SQLite provider types TEXT as a plain text column: only a text beyond 5,000 characters
// in a result that also has a long column counts as long there.
TEST_F(QueryResultsTest, LongCellsAreKeptAsideAndTheirFilesCarryTheAliasName) {
    // The last row sits on both sides of the limit: 5,000 characters stay in the cell and 5,001
    // are kept aside. Rows 2 and 3 hold a blob of four bytes and an empty one. The keys of kept
    // values are row and column, both counted from 1, so 2_3 is the blob of row 2.
    FormSubMain& form = openSqlite(
        "sales",
        {"CREATE TABLE cells (memo TEXT, name VARCHAR(6000), pic BLOB)", "INSERT INTO cells VALUES ('a', 'b', NULL)",
         "INSERT INTO cells VALUES (NULL, NULL, x'00010203')", "INSERT INTO cells VALUES (NULL, NULL, x'')",
         "INSERT INTO cells VALUES ('" + std::string(5000, 'v') + "', '" + std::string(5001, 'w') + "', NULL)"});
    run(form, "select * from cells");
    ASSERT_TRUE(form.DataGridQuery().isVisibleTo(&form));
    // A reference and not a copy: the checks after the later runs read the lists as they stand
    // then.
    const ResultCells& cells = form.queryResults().resultCells();
    ASSERT_TRUE(cells.LongTextGroup());
    ASSERT_TRUE(cells.BlobGroup());
    EXPECT_EQ(cells.LongTextGroup()->count(), 1u);
    EXPECT_EQ(cells.LongTextGroup()->item("4_2").toString(), std::string(5001, 'w'));
    // The cell shows the first 500 characters, a notice and, at its end, the key under which the
    // whole text is kept.
    EXPECT_EQ(cell(form, 4, 1), std::string(500, 'w') + "...... (data is truncated)4_2");
    EXPECT_EQ(cell(form, 4, 0), std::string(5000, 'v'));
    // The file name is the alias name, the word BLOB and the key of the cell, in the temp folder
    // under the test's home.
    const std::string blob = home + "/temp/salesBLOB2_3";
    // The length is given because the content starts with a zero byte; built from the literal
    // alone, the string would end there and be empty.
    EXPECT_EQ(fileContents(blob), std::string("\0\1\2\3", 4));
    EXPECT_EQ(cells.BlobGroup()->count(), 1u);  // the empty blob makes no file
    EXPECT_EQ(cells.BlobGroup()->item("2_3").toString(), blob);

    // The model counts from 0, so index (3, 1) is the cell with the key 4_2, and CellColumn
    // reports it as column 2. The signal is emitted by hand in place of a mouse event, after the
    // cell has been made current.
    form.DataGridQuery().setCurrentIndex(form.DataGridQuery().model()->index(3, 1));
    emit form.DataGridQuery().doubleClicked(form.DataGridQuery().model()->index(3, 1));
    EXPECT_EQ(form.queryResults().CellColumn(), 2);
    ASSERT_EQ(dialogs->longTextsShown().size(), 1u);
    // The dialog must get the whole text, not the shortened one that the cell shows.
    EXPECT_EQ(dialogs->longTextsShown()[0].size(), 5001);

    // a result without long values keeps the lists; the next one with a blob deletes the files
    run(form, "select 1 as one");
    EXPECT_EQ(cells.BlobGroup()->count(), 1u);
    EXPECT_TRUE(std::filesystem::exists(blob));
    run(form, "select pic from cells where length(pic) > 0");
    // The filter drops the rows whose blob is null or empty, so the remaining value is row 1,
    // column 1 of the new result and gets a new key and file name.
    EXPECT_EQ(cells.BlobGroup()->item("1_1").toString(), home + "/temp/salesBLOB1_1");
    EXPECT_FALSE(std::filesystem::exists(blob));
}

// psqlODBC reports text as a long text (201): every such value is kept aside, cut beyond 500.
TEST_F(QueryResultsTest, PostgreSqlLongTextsRunThroughTheBlobPathAndAreCutBeyondFiveHundred) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    addServerAlias("pg", source);
    FormSubMain& form = openWindow("pg");
    const std::string table = serverTableName("memo");
    // The lengths 300 and 800 lie on either side of the cut at 500, and the ids fix the rows in
    // which they appear, 4 and 5. Dropping the table first lets the test start over after a run
    // that ended early.
    run(form, "drop table if exists " + table + "; create table " + table + " (memo text, id integer); insert into " +
                  table + " values ('a', 1), ('b', 2), ('c', 3), (repeat('m', 300), 4), (repeat('m', 800), 5)");
    // a batch of statements goes to the engine's batch run, which refuses long columns
    std::string batch = "pg: select memo, id from " + table + " order by id; select 1 as one";
    try {
        // Must throw. The failure on the next line is reached if the read succeeds, and the
        // handler checks the text so that an unrelated engine error does not pass for the refusal.
        engine->SQLExecute(batch);
        ADD_FAILURE() << "the ordinary read took the long column";
    } catch (const automation::EngineError& error) {
        EXPECT_NE(error.description().find("LongVarChar/LongVarBinary"), std::string::npos) << error.description();
    }
    // the window runs it again through the blob path
    run(form, "select memo, id from " + table + " order by id; select 1 as one");
    // Although the batch holds two selects, the blob path shows one result, so the panel reads 1
    // and not 1 of 2.
    EXPECT_EQ(panel(form, "ResCount"), "Result Count: 1");
    EXPECT_EQ(shown(form).recordCount(), 5);
    EXPECT_FALSE(form.queryResults().resultCells().LongTextGroup());
    // the blob path hands its texts whole; the ordinary read keeps long ones aside
    run(form, "select memo, id from " + table + " order by id");
    EXPECT_TRUE(panel(form, "dT").startsWith("dt: "));
    const ResultCells& cells = form.queryResults().resultCells();
    ASSERT_TRUE(cells.LongTextGroup());
    // A text of 300 characters is kept aside because of its column type, yet it is short enough to
    // appear whole in the cell. The one of 800 is both kept aside and cut.
    EXPECT_EQ(cells.LongTextGroup()->item("4_1").toString(), std::string(300, 'm'));
    EXPECT_EQ(cell(form, 4, 0), std::string(300, 'm'));
    EXPECT_EQ(cells.LongTextGroup()->item("5_1").toString(), std::string(800, 'm'));
    EXPECT_EQ(cell(form, 5, 0), std::string(500, 'm') + "...... (data is truncated)5_1");

    // The message uses the singular for one column; the tests with columns A and B expect
    // "fields". After memo is left out, id is the one column shown.
    ui->expectMessage("long var field memo will not be retrieved");
    form.queryResults().ShowTableData(table);
    EXPECT_EQ(shown(form).fields().count(), 1u);
    EXPECT_EQ(panel(form, "ResCount"), QString::fromStdString(table));
    run(form, "drop table " + table);
}

// Several results are shown one at a time; a new run decides the record tools again.
TEST_F(QueryResultsTest, PostgreSqlResultsArePagedOneAfterTheOther) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    addServerAlias("pg", source);
    FormSubMain& form = openWindow("pg");
    // psqlODBC reports an untyped literal as text, a long column, which the ordinary run refuses
    run(form, "select 1 as a; select 2 as b, 3 as c; select cast('x' as varchar(5)) as d");
    // Each statement of the batch gives a result of its own, and the first is shown at once. With
    // more to come the paging button is enabled, and the marker in the remembered query keeps the
    // editing tool away.
    EXPECT_EQ(panel(form, "ResCount"), "Result Count: 1 of 3");
    EXPECT_TRUE(action(form, "next_res").isEnabled());
    EXPECT_EQ(form.queryResults().EzQuery(), "Only RiRoro");
    action(form, "next_res").trigger();
    EXPECT_EQ(panel(form, "ResCount"), "Result Count: 2 of 3");
    // The first result has one column and the second has two, so the count proves that the grid
    // moved on and not just the panel.
    EXPECT_EQ(shown(form).fields().count(), 2u);
    // No row matches, but the statement still gives a result with a column, so the remembered
    // query is set again and the marker of the batch is gone.
    run(form, "pg: select datname from pg_database where 1 = 0");
    EXPECT_EQ(form.queryResults().EzQuery(), "pg: select datname from pg_database where 1 = 0");
    EXPECT_EQ(panel(form, "ResCount"), "Result Count: 1");
    ui->expectMessage("No next result");
    action(form, "mnuNextRes").trigger();
}

// MariaDB quotes with back-quotes: a column with a blank is selected through them.
TEST_F(QueryResultsTest, MariaDbTableDataQuotesWithTheDriversQuote) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::MariaDb);
    auto con = addServerAlias("maria", source);
    const std::string table = serverTableName("order_details");
    // The table is prepared over the alias's own connection, before the window opens and outside
    // its query box.
    con->execute("drop table if exists " + table);
    // Of the four columns, the longtext and the longblob are the ones to be left out, which leaves
    // id and the column with a blank in its name.
    con->execute("create table " + table + " (id int, `Order Date` varchar(10), A longtext, B longblob)");
    con->execute("insert into " + table + " values (1, '2024-01-02', 'x', 'y')");
    FormSubMain& form = openWindow("maria");
    ui->expectMessage("long var fields A, B will not be retrieved");
    form.queryResults().ShowTableData(table);
    ASSERT_TRUE(form.DataGridQuery().isVisibleTo(&form));
    EXPECT_EQ(shown(form).fields().count(), 2u);
    EXPECT_EQ(cell(form, 1, 1), "2024-01-02");
    form.queryResults().MakeSelectQuery(table);
    // The generated statement is written to the box and not run, so the long columns A and B stay
    // in it. The one name that needs quotes gets them.
    EXPECT_EQ(form.txtQuery().toPlainText().toStdString(), "SELECT id, `Order Date`, A, B FROM " + table);
    con->execute("drop table " + table);
}

// The same rules with the double quote of SQLite. The table name is passed already quoted, and the
// panel shows it just as it was passed.
TEST_F(QueryResultsTest, TableDataLeavesOutLongColumnsAndQuotesNames) {
    FormSubMain& form = openSqlite("sales", {"CREATE TABLE \"Order Details\" (id INTEGER, \"Order Date\" VARCHAR(10), "
                                             "A BLOB, B BLOB)",
                                             "INSERT INTO \"Order Details\" VALUES (1, '2024-01-02', 'x', x'01')"});
    ui->expectMessage("long var fields A, B will not be retrieved");
    form.queryResults().ShowTableData("\"Order Details\"");
    ASSERT_TRUE(form.DataGridQuery().isVisibleTo(&form));
    EXPECT_EQ(shown(form).fields().count(), 2u);
    EXPECT_EQ(cell(form, 1, 1), "2024-01-02");
    EXPECT_EQ(panel(form, "ResCount"), "\"Order Details\"");

    form.queryResults().MakeSelectQuery("\"Order Details\"");
    EXPECT_EQ(form.txtQuery().toPlainText(), "SELECT id, \"Order Date\", A, B FROM \"Order Details\"");
    ui->expectMessageContaining("nosuch");
    // An unknown table brings the provider's message and empties the box, so the statement made
    // for the table before it does not stay behind.
    form.queryResults().MakeSelectQuery("nosuch");
    EXPECT_EQ(form.txtQuery().toPlainText(), "");
}

// Follows the switch target through its states: empty while off, a table name once armed, DONE
// after the data was shown, and empty again after a run from the query box. The toolbar button and
// the menu entries must agree with the state at each step.
TEST_F(QueryResultsTest, TheSwitchArmsShowsDataAndOnlyTipsAfterwards) {
    FormSubMain& form = openSqlite("sales", kEmp);
    QAction& button = *form.Toolbar1().findChild<QAction*>("switch");
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(action(form, "mnuSwitch").isEnabled());
    form.commands().doDataView();  // off: nothing

    // The blanks around the name are cut. Arming enables the data view and leaves the schema view
    // disabled, since the schema counts as the side now showing.
    form.commands().SetSwitchState(" emp ");
    EXPECT_EQ(form.commands().SwitchTarget(), "emp");
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(action(form, "schemaV").isEnabled());
    EXPECT_TRUE(action(form, "dataV").isEnabled());

    // Uses up the target: the rows of emp are read, the two view commands swap their enabled
    // state, and later switches find DONE instead of a table.
    action(form, "dataV").trigger();
    EXPECT_EQ(form.commands().SwitchTarget(), "DONE");
    EXPECT_EQ(panel(form, "ResCount"), "emp (data)");
    EXPECT_EQ(shown(form).recordCount(), 3);
    EXPECT_TRUE(action(form, "mnuSchemaV").isEnabled());
    EXPECT_FALSE(action(form, "mnuDataV").isEnabled());

    const char* tip = "In a single database window, Right Mouse Click provides easy access to schema/data.";
    ui->expectMessage(tip);
    // From here on a switch gives the tip and swaps the enabled commands but reads nothing, so the
    // three rows stay in the grid.
    action(form, "schemaV").trigger();
    EXPECT_TRUE(action(form, "dataV").isEnabled());
    ui->expectMessage(tip);
    action(form, "mnuDataV").trigger();
    EXPECT_FALSE(action(form, "dataV").isEnabled());
    EXPECT_EQ(shown(form).recordCount(), 3);

    // A statement from the query box replaces the data of the table, so the switch no longer has
    // anything to go back to and is turned off.
    run(form, "select 1");
    EXPECT_EQ(form.commands().SwitchTarget(), "");
    EXPECT_FALSE(button.isEnabled());
}

TEST_F(QueryResultsTest, CopyOfTheTreePutsTheSelectOfTheClickedTableOnTheClipboard) {
    FormSubMain& form = openSqlite("sales", {"CREATE TABLE \"Order Details\" (id INTEGER, \"Order Date\" TEXT)"});
    // Qt gives the keyboard focus to a widget once its window is shown, so this has to come before
    // setFocus.
    form.show();
    form.objectTree().DBOTreeControl().setFocus();
    // A known text on the clipboard makes it visible that the first copy, with no table clicked,
    // leaves it alone.
    QApplication::clipboard()->setText("before");
    action(form, "copy").trigger();  // no table clicked
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    DBOTree& tree = form.objectTree().DBOTreeControl();
    // Folders get their children after they are expanded, so the search below has to wait or it
    // would miss the table.
    tree.expandAll();
    testing::waitForFolders(form);
    const QList<QTreeWidgetItem*> found = tree.findItems("Order Details", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree.setCurrentItem(found[0]);
    // Making the item current is not a click, so the tree's signal is sent by hand. It sets the
    // selected object, in its quoted form, and arms the switch with the same name.
    emit tree.Click();
    EXPECT_EQ(form.objectTree().SelectedObject(), "\"Order Details\"");
    EXPECT_EQ(form.commands().SwitchTarget(), "\"Order Details\"");
    form.objectTree().DBOTreeControl().setFocus();
    action(form, "mnuCopy").trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "SELECT id, \"Order Date\" FROM \"Order Details\"");
}

// The provider types of each kind of source fill the 13 text columns.
TEST_F(QueryResultsTest, ProviderTypesOfTheThreeSources) {
    TARNWICK_REQUIRE_SOURCE(pg, testing::Server::Postgres);
    TARNWICK_REQUIRE_SOURCE(maria, testing::Server::MariaDb);
    openSqlite("sales", {});
    addServerAlias("pg", pg);
    addServerAlias("maria", maria);
    for (const std::string name : {"sales", "pg", "maria"}) {
        auto rowset = engine->GetDbAlias(name)->getDataTypes();
        auto display = ShowProviderTypes(*rowset);
        ASSERT_EQ(display->fields().count(), 13u) << name;
        // Without this check an empty list would pass, as the loop over the rows would not run at
        // all.
        ASSERT_GT(display->recordCount(), 0) << name;
        const auto nullable = static_cast<std::size_t>(display->fields().indexOf("NULLABLE"));
        for (std::int64_t row = 1; row <= display->recordCount(); ++row) {
            const std::string flag = display->valueAt(row, nullable).textOrEmpty();
            // The flag must be a readable letter in each row; an empty text, as from a null, fails
            // as well.
            EXPECT_TRUE(flag == "Y" || flag == "N") << name << " row " << row << ": " << flag;
        }
    }
}

// Asking from two windows must give one dialog. The OK button hides it and it is reused with its
// 31 rows not added a second time, while closing it takes it out of the open forms, so the next
// request builds a new one.
TEST_F(QueryResultsTest, OneTypeHelpDialogServesEveryWindow) {
    FormSubMain& first = openSqlite("sales", kEmp);
    FormSubMain& second = openSqlite("stock", kEmp);
    action(first, "dthelp").trigger();
    action(second, "dthelp").trigger();
    auto* help = dynamic_cast<DlgTypeHelp*>(context->openForms().Item("DlgTypeHelp"));
    ASSERT_TRUE(help);
    EXPECT_EQ(QApplication::topLevelWidgets().count(help), 1);
    EXPECT_EQ(help->windowTitle(), "Data Type Help");
    EXPECT_EQ(help->ListView1().topLevelItemCount(), 31);
    // LongVarChar with 201 is the ADO type number that the PostgreSQL driver reports for text in
    // the tests above.
    EXPECT_EQ(help->ListView1().topLevelItem(23)->text(0), "LongVarChar");
    EXPECT_EQ(help->ListView1().topLevelItem(23)->text(1), "201");

    help->findChild<QPushButton*>("OKButton")->click();
    EXPECT_FALSE(help->isVisible());
    action(first, "dthelp").trigger();
    EXPECT_EQ(context->openForms().Item("DlgTypeHelp"), help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->ListView1().topLevelItemCount(), 31);

    help->close();
    QApplication::processEvents();
    EXPECT_FALSE(context->openForms().Exists("DlgTypeHelp"));
    // Qt does not deliver a deferred deletion through a plain processEvents call outside an event
    // loop, so it is sent explicitly. From here on help may point to a deleted dialog, and the
    // form is looked up anew.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    action(second, "dthelp").trigger();
    auto* fresh = dynamic_cast<DlgTypeHelp*>(context->openForms().Item("DlgTypeHelp"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->ListView1().topLevelItemCount(), 31);
}

// A table whose name holds a blank or a double quote is quoted for the statements of the tree
// on every kind of source: the program's own SQLite provider, the SQLite3 ODBC driver,
// PostgreSQL and MariaDB (whose quote is the back-quote).
TEST_F(QueryResultsTest, TreeTablesWithBlanksAndQuotesAreReadOnEverySource) {
    TARNWICK_REQUIRE_SOURCE(pg, testing::Server::Postgres);
    TARNWICK_REQUIRE_SOURCE(maria, testing::Server::MariaDb);
    const std::vector<std::string> sqliteTables = {
        "CREATE TABLE \"Order Details\" (id INTEGER)", "INSERT INTO \"Order Details\" VALUES (1)",
        "CREATE TABLE \"a\"\"b\" (id INTEGER)", "INSERT INTO \"a\"\"b\" VALUES (1)"};
    // A window with the table names as its tree displays them, that is, without quotes.
    struct Source {
        FormSubMain* form;
        std::vector<std::string> tables;
    };
    std::vector<Source> sources;
    // Keeps each server connection with its quote character, as the tables have to be dropped at
    // the end; the SQLite sources need no such step.
    std::vector<std::pair<std::shared_ptr<ado::Connection>, std::string>> servers;
    sources.push_back({&openSqlite("sales", sqliteTables), {"Order Details", "a\"b"}});
    sources.push_back({&openSqlite("salesodbc", sqliteTables), {"Order Details", "a\"b"}});
    const std::vector<std::string> serverTables = {serverTableName("order details"), serverTableName("a\"b")};
    // The double quote in the second name has to be doubled where it is also the quoting
    // character, as in PostgreSQL, but is an ordinary character between back-quotes. Passing the
    // quote along lets one loop cover both.
    for (const auto& [alias, source, quote] : {std::tuple{"pg", pg, "\""}, std::tuple{"maria", maria, "`"}}) {
        auto con = addServerAlias(alias, source);
        servers.emplace_back(con, quote);
        for (const std::string& table : serverTables) {
            const std::string quoted = sqltext::quoteName(table, quote);
            con->execute("drop table if exists " + quoted);
            con->execute("create table " + quoted + " (id int)");
            con->execute("insert into " + quoted + " values (1)");
        }
        // The window opens after the tables exist, so that its tree can list them.
        sources.push_back({&openWindow(alias), serverTables});
    }
    for (const Source& source : sources) {
        FormSubMain& form = *source.form;
        DBOTree& tree = form.objectTree().DBOTreeControl();
        tree.expandAll();
        testing::waitForFolders(form);
        for (const std::string& table : source.tables) {
            SCOPED_TRACE(form.windowTitle().toStdString() + " " + table);
            const QList<QTreeWidgetItem*> found =
                tree.findItems(QString::fromStdString(table), Qt::MatchExactly | Qt::MatchRecursive);
            // Exactly one match is needed: the tree must show the bare name, and the item is taken
            // by index below.
            ASSERT_EQ(found.size(), 1);
            tree.setCurrentItem(found[0]);
            emit tree.Click();
            // The selected object goes into the statement as it is. The query can succeed only if
            // the tree quoted the name in the way this source understands, and the single row with
            // id 1 shows that the right table was read.
            run(form, "select id from " + form.objectTree().SelectedObject());
            EXPECT_EQ(shown(form).recordCount(), 1);
            EXPECT_EQ(cell(form, 1, 0), "1");
        }
    }
    // Drops the tables with the quote character they were created with, once the loop over the
    // windows has finished reading them.
    for (const auto& [con, quote] : servers)
        for (const std::string& table : serverTables) con->execute("drop table " + sqltext::quoteName(table, quote));
}

}  // namespace
}  // namespace tarnwick
