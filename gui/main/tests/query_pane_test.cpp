/*
 * Runs statements through the query box and the toolbar and checks what the result area, the
 * status panels and the result tools make of them. Most tests use a small SQLite alias "lab" that
 * addLab registers with the engine; the last group needs a PostgreSQL source for several results
 * in one run and for long cells. A run replaces the shown result, and filter, sort, save and the
 * record tools then work on that one, so the order of the runs within a test matters. Expected
 * messages and scripted dialog answers must be set before the action that uses them.
 */
#include "main_window_fixture.h"

#include "main/query_pane.h"
#include "main/result_area.h"

#include "common/results/data_grid.h"
#include "common/store/db_infor_store.h"
#include "common/testing/scripted_result_dialogs.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "common/testing/window_look.h"

#include "ado/recordset.h"
#include "test_services.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

#include <sqlite3.h>

#include <filesystem>
#include <functional>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

class QueryPaneTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // the native library's result files need a short folder path (under 100 characters)
        char shortFolder[] = "/tmp/qp-XXXXXX";
        // mkdtemp writes the real name into the array, which is why it is an array and not a
        // pointer to a literal.
        ASSERT_TRUE(::mkdtemp(shortFolder));
        runtime = shortFolder;
        runtimeSetting.reset();
        runtimeSetting.emplace("XDG_RUNTIME_DIR", runtime);
        dialogs = std::make_shared<ScriptedResultDialogs>();
        context->setResultDialogs(dialogs);
        // The start-up must come after the change of the runtime folder, so that it works with the
        // short path.
        ASSERT_TRUE(startCancelled());
        // A plain pointer to the engine that the context provides; it must not be used once the
        // context is gone.
        engine = context->engine().get();
    }

    void TearDown() override {
        // The short folder lies outside root, so the base class does not delete it. It goes last,
        // after the shut-down that may still use it.
        const std::string shortFolder = runtime;
        MainWindowTest::TearDown();
        dialogs.reset();
        std::error_code ignored;
        std::filesystem::remove_all(shortFolder, ignored);
    }

    // A SQLite database "lab" with two joined tables.
    void addLab() {
        const std::string path = home + "/lab.db";
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
        for (const char* statement : {"CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20))",
                                      "INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three')",
                                      "CREATE TABLE u (id INTEGER, t_id INTEGER)", "INSERT INTO u VALUES (7, 1)"})
            ASSERT_EQ(sqlite3_exec(database, statement, nullptr, nullptr, nullptr), SQLITE_OK) << statement;
        sqlite3_close(database);
        // Registers the alias with the engine alone. Tests that need it in the alias box add it
        // there themselves.
        engine->AddDbAlias("lab", path);
    }

    // Takes the user's way, through the box and the button. The text before the colon in a
    // statement such as "lab: select ..." names the alias.
    void run(const std::string& statement) {
        main->txtQuery().setPlainText(QString::fromStdString(statement));
        toolbarButton("exe_qry").trigger();
    }
    QAction& toolbarButton(const char* key) { return *main->Toolbar1().findChild<QAction*>(key); }
    QString panel(const char* key) { return main->StatusPanel(key).text(); }
    // Valid only while the grid shows a result: after a failed run dataSource is null.
    ado::Recordset& shown() { return *main->DataGridQuery().dataSource(); }

    std::shared_ptr<ScriptedResultDialogs> dialogs;
    zelk::ITarnwick* engine = nullptr;
};

TEST_F(QueryPaneTest, OneResultFillsTheGridAndCounters) {
    addLab();
    run("lab: select * from t order by id");
    EXPECT_TRUE(main->DataGridQuery().isVisibleTo(main));
    EXPECT_FALSE(main->txtQResult().isVisibleTo(main));
    EXPECT_EQ(panel("ResCount"), "Result Count: 1");
    EXPECT_EQ(panel("RowCount"), "Record Count: 3");
    EXPECT_FALSE(toolbarButton("next_res").isEnabled());
    // The statement, its alias and its table are kept for the record tools, which need them to
    // find the key columns.
    EXPECT_EQ(main->EditQuery, "lab: select * from t order by id");
    EXPECT_EQ(main->EditAlias, "lab");
    EXPECT_EQ(main->EditTable, "t");
    ui->expectMessage("No next result");
    // Called directly, because triggering the disabled button would do nothing and show no
    // message.
    main->queryPane().doNextResult();
}

// A statement that fails, or one whose large read the user declines, after one that showed rows:
// the message stands over an empty result area, and nothing of the run before (its rows, its
// counts, its grid for the record tools) passes for this run's.
TEST_F(QueryPaneTest, AFailedOrDeclinedRunClearsTheResultOfTheRunBefore) {
    addLab();
    std::string many = "INSERT INTO t VALUES ";
    // Adds the ids 4 to 2600 to the three rows of addLab, so the table holds 2600 rows. The first
    // value group opens with "(" and the later ones with ", (".
    for (int id = 4; id <= 2600; ++id) many += (id > 4 ? ", (" : "(") + std::to_string(id) + ", 'x')";
    engine->SQLExecute("lab: " + many);
    const struct {
        const char* what;
        const char* statement;
        std::function<void()> expect;
        const char* command = "exe_qry";
    } cases[] = {
        {"a statement that fails", "lab: select * from no_such_table",
         [&] { ui->expectMessageContaining("no_such_table"); }},
        {"a large read declined", "lab: select * from t",
         [&] {
             // The dialog is told the full number of rows, and nullopt is the user's refusal.
             dialogs->expectRowCount(2600, std::nullopt);
             ui->expectMessage("No result retained");
         }},
        {"a blob query that gives no result", "lab: create table b (x blob)",
         [&] { ui->expectMessageContaining("Invalid blob query").expectMessage("No result obtained"); }, "exe_blob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a good run with two rows, ids 1 and 2, so that leftovers of it
        // would be seen afterwards.
        run("lab: select * from t where id < 3");
        ASSERT_TRUE(main->DataGridQuery().isVisibleTo(main));
        ASSERT_EQ(panel("RowCount"), "Record Count: 2");
        ASSERT_EQ(panel("ResCount"), "Result Count: 1");
        // Set after the good run, which must show no message of its own.
        c.expect();
        main->txtQuery().setPlainText(QString::fromUtf8(c.statement));
        toolbarButton(c.command).trigger();
        // Checked inside the loop, so a message that did not come is reported under its own case
        // and not at the end of the test.
        ui->verify();
        EXPECT_FALSE(main->DataGridQuery().isVisibleTo(main));
        // The grid must let go of the old rows as well as hide, since the record tools read from
        // it.
        EXPECT_EQ(main->DataGridQuery().dataSource(), nullptr);
        EXPECT_TRUE(main->txtQResult().isVisibleTo(main));
        EXPECT_EQ(main->txtQResult().toPlainText(), "");
        EXPECT_EQ(panel("RowCount"), "Record Count:");
        EXPECT_EQ(panel("ResCount"), "Result Count:");
        EXPECT_FALSE(toolbarButton("next_res").isEnabled());
        ui->expectMessage("No next result");
        // Neither the next result nor the record tool may reach back to the run before.
        main->queryPane().doNextResult();
        ui->expectMessage("ZiRaDuviza cannot be used for this case");
        main->resultArea().ShowZiRaDuviza();
        ui->verify();
        // the result area and the status bar show whole (the object pane is no part of this)
        for (const std::string& cut : LookAtWindow(*main, "main-after-failed-run"))
            EXPECT_NE(cut.find("/DBO_Stretch/"), std::string::npos) << cut;
    }
}

// The record editor gets the table's key columns, in key order, whichever way the statement
// names its alias and table.
TEST_F(QueryPaneTest, RecordEditorGetsTheKeysOfTheResultsTable) {
    const std::string path = home + "/keys.db";
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
    for (const char* statement :
         {"CREATE TABLE t (b TEXT, a INTEGER, c TEXT, PRIMARY KEY (b, a))", "INSERT INTO t VALUES ('x', 1, 'y')",
          "CREATE TABLE n (v TEXT)", "INSERT INTO n VALUES ('z')"})
        ASSERT_EQ(sqlite3_exec(database, statement, nullptr, nullptr, nullptr), SQLITE_OK) << statement;
    sqlite3_close(database);
    engine->AddDbAlias("A", path);
    std::vector<std::string> opened;
    ProgramEntries entries;
    // The function holds a reference to opened, so it may be called only while this test body
    // runs.
    entries.ShowRecordEditor = [&](ProgramContext&, DataGrid&, std::shared_ptr<automation::Collection> keys,
                                   const std::string&, const std::string& alias, const std::string& table) {
        std::string text = alias + "." + table + ":";
        for (const automation::Variant& key : *keys) text += " " + key.toString();
        opened.push_back(text);
    };
    main->setEntries(entries);

    // The alias can stand in brackets before the table, in front of the colon, or in both places.
    // In the third statement the alias in front, A, is the one passed on, although the brackets
    // say a. The e in the second statement is not taken for the table's name.
    for (const char* statement :
         {"select * from [A].t", "A: select * from t e", "A: select * from [a].t where a = 1", "A: select * from n"}) {
        run(statement);
        main->resultArea().ShowZiRaDuviza();
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"A.t: b a", "A.t: b a", "A.t: b a", "A.n:"}));
}

TEST_F(QueryPaneTest, RecordToolsFollowTheFirstResult) {
    addLab();
    std::vector<std::string> browsed;
    ProgramEntries entries;
    entries.ShowRecordBrowser = [&](ProgramContext&, DataGrid&, std::shared_ptr<automation::Collection> keys,
                                    const ResultCells&) { browsed.push_back(std::to_string(keys->count())); };
    main->setEntries(entries);

    // The ids 2 and 3 match, hence two rows. A count is shown as text and leaves no grid, so both
    // record tools refuse.
    run("lab: update t set name = name where id > 1");
    EXPECT_EQ(main->txtQResult().toPlainText(), "2 rows affected");
    EXPECT_EQ(panel("RowCount"), "Record Count:");
    ui->expectMessage("ZiRaDuviza cannot be used for this case");
    main->resultArea().ShowZiRaDuviza();
    ui->expectMessage("Record Browser cannot be used for this case");
    main->resultArea().ShowRecordBrowser();

    run("lab: select t.name, u.id from t join u on u.t_id = t.id");
    // A join cannot be edited as one table, so EditQuery holds this mark in place of the
    // statement.
    EXPECT_EQ(main->EditQuery, "Only RiRoro");
    ui->expectMessage("ZiRaDuviza cannot be used to edit data from multiple tables or views");
    main->resultArea().ShowZiRaDuviza();
    ui->expectMessageContaining("");  // a join names no table whose key could be read
    main->resultArea().ShowRecordBrowser();

    run("lab: select * from t where id = 1");
    main->resultArea().ShowRecordBrowser();
    // The number counts key columns, not rows: t has the single key column id. It also shows that
    // the calls refused before did not reach the entry.
    EXPECT_EQ(browsed, std::vector<std::string>{"1"});

    // No row has the id 0, so there is nothing to browse although the table and its key are known.
    run("lab: select * from t where id = 0");
    ui->expectMessage("Recordset is empty");
    main->resultArea().ShowRecordBrowser();
}

TEST_F(QueryPaneTest, TableDdlRefreshesTheAliasItNames) {
    addLab();
    auto& aliases = findWidget<QComboBox>(*main, "DBO_AliasCombo");
    // addLab does not fill the alias box, so the alias is put there and chosen by hand.
    aliases.addItem("lab");
    aliases.setCurrentIndex(0);
    DbInforStore& cache = context->tableCache();
    // Counts what the cache holds, so a changed number shows that the pane refreshed it after the
    // statement.
    const auto countTables = [&] { return cache.GetCachedTables("lab")->count(); };
    const std::size_t before = countTables();
    run("lab: CREATE TABLE t1 (c1 INTEGER)");
    EXPECT_EQ(countTables(), before + 1);
    run("CREATE TABLE [lab].t2 (c1 INTEGER)");
    EXPECT_EQ(countTables(), before + 2);
    // The alias is written in capitals here and still refreshes the entry of "lab". Two tables
    // were added and one is dropped, which leaves one more than before.
    run("LAB: drop table t1");
    EXPECT_EQ(countTables(), before + 1);
}

TEST_F(QueryPaneTest, RefreshReadsTheChosenAliasAgainAndReportsAnUnknownOne) {
    addLab();
    auto& aliases = findWidget<QComboBox>(*main, "DBO_AliasCombo");
    aliases.addItem("lab");
    aliases.setCurrentIndex(0);
    DbInforStore& cache = context->tableCache();
    const std::size_t before = cache.GetCachedTables("lab")->count();
    std::string create = "lab: create table fresh (c INTEGER)";
    // Sent straight to the engine, past the query pane, so the cache does not learn of the new
    // table until the refresh.
    engine->SQLExecute(create);
    const auto refresh = [&](const QString& alias) {
        WhenShown answer("DlgRefresh", [&](QWidget& dialog) {
            auto& combo = findWidget<QComboBox>(dialog, "ComboAlias");
            // The dialog opens with the alias chosen in the main window.
            EXPECT_EQ(combo.currentText(), "lab");
            combo.setCurrentText(alias);
            clickButton(dialog, "cmdOK");
        });
        toolbarButton("refresh").trigger();
    };
    refresh("lab");
    EXPECT_EQ(cache.GetCachedTables("lab")->count(), before + 1);
    ui->expectMessageContaining("nosuch");
    // The name is typed with blanks around it, and the message must still name the alias.
    refresh(" nosuch ");
}

struct DdlCase {
    const char* statement;
    bool ddl;
    const char* alias;
};

class DetectTableDdlTest : public ::testing::TestWithParam<DdlCase> {};

TEST_P(DetectTableDdlTest, FindsTheStatementAndItsAlias) {
    // The old text must be replaced in each case, also when the statement names no alias, or a
    // caller would refresh the wrong one.
    std::string alias = "stale";
    EXPECT_EQ(QueryPane::DetectTableDdl(GetParam().statement, alias), GetParam().ddl) << GetParam().statement;
    EXPECT_EQ(alias, GetParam().alias);
}

// The alias keeps its spelling, as DB1 shows. An opening bracket that is never closed gives no
// alias, yet the statement still counts as table DDL. Creating an index does not count but still
// yields its alias, and the words inside a string literal are not taken for a statement.
INSTANTIATE_TEST_SUITE_P(Statements, DetectTableDdlTest,
                         ::testing::Values(DdlCase{"db1: CREATE TABLE t1 (c1 INTEGER)", true, "db1"},
                                           DdlCase{"CREATE TABLE [db1].t2 (c1 INTEGER)", true, "db1"},
                                           DdlCase{"CREATE TABLE t3 (c1 INTEGER)", true, ""},
                                           DdlCase{"DB1: drop table t1", true, "DB1"},
                                           DdlCase{"CREATE TABLE [db1 t4 (c1 INTEGER)", true, ""},
                                           DdlCase{"db1: create index i on t (c)", false, "db1"},
                                           DdlCase{"select 'create table' from t", false, ""}));

TEST_F(QueryPaneTest, FilterAndSortTheShownResult) {
    addLab();
    run("lab: select * from t order by id");
    const auto filter = [&](const QString& text) {
        WhenShown answer("DlgFilter", [&](QWidget& dialog) {
            findWidget<QPlainTextEdit>(dialog, "Text1").setPlainText(text);
            clickButton(dialog, "OKButton");
        });
        toolbarButton("filterR").trigger();
    };
    filter("name = 'two'");
    EXPECT_EQ(panel("RowCount"), "Record Count: 1");
    // The line break in front and the blank at the end do no harm. No name equals the first
    // literal, so only the row 'one' is left.
    filter("\n name = 't  o' OR name = 'one' ");
    EXPECT_EQ(panel("RowCount"), "Record Count: 1");
    filter("name = 'none'");
    EXPECT_EQ(panel("RowCount"), "Record Count: 0");
    // A condition of nothing but blanks lifts the filter, and all three rows come back.
    filter("  ");
    EXPECT_EQ(panel("RowCount"), "Record Count: 3");
    ui->expectMessage("Invalid condition. Setting filer failed.");
    filter("nosuch = 1");
    // A condition that cannot be applied leaves the result as it was, here unfiltered.
    EXPECT_EQ(shown().recordCount(), 3);

    WhenShown sort("DlgSort", [&](QWidget& dialog) {
        auto& combo = findWidget<QComboBox>(dialog, "Combo1");
        EXPECT_EQ(combo.count(), 2);
        combo.setCurrentText("name");
        // The columns chosen so far are emptied first, so that name is the only one sorted by.
        clickButton(dialog, "cmdClear");
        clickButton(dialog, "addColumn");
        clickButton(dialog, "OKButton");
    });
    toolbarButton("sortR").trigger();
    EXPECT_EQ(shown().valueAt(1, 1).toString(), "one");
    // By name the order is one, three, two; by id the third row would be "three". valueAt counts
    // rows from 1 and columns from 0.
    EXPECT_EQ(shown().valueAt(3, 1).toString(), "two");
}

TEST_F(QueryPaneTest, SaveResultWritesTheChosenFileAndIgnoresRowCounts) {
    addLab();
    run("lab: update t set name = name");
    main->queryPane().doSaveResult();  // the text box shows a count: nothing is asked

    run("lab: select * from t order by id");
    const std::string target = home + "/out.txt";
    // The options travel as one text. The word vbcrlf stands for a carriage return and line feed,
    // as the written file shows, and the column names form its first line.
    dialogs->expectSaveResult({true, target, "FieldDelimit=;, RecordDelimit=vbcrlf", false, ""});
    toolbarButton("save_res").trigger();
    EXPECT_EQ(fileContents(target), "id;name\r\n1;one\r\n2;two\r\n3;three\r\n");
    // The second way to save goes into a table instead of a file, so the path stays empty. The
    // count read back afterwards must be 3.
    dialogs->expectSaveResult({true, "", "", true, "[lab].copy_of_t"});
    main->queryPane().doSaveResult();
    run("lab: select count(*) from copy_of_t");
    EXPECT_EQ(shown().valueAt(1, 0).toString(), "3");
}

struct SavedFile {
    const char* name;
    const char* supl;
    const char* holds;   // a text the written file holds
    const char* beside;  // a second file written beside it, or none
};

TEST_F(QueryPaneTest, EveryTabsChoiceIsWrittenAndReadBack) {
    addLab();
    run("lab: select * from t order by id");
    // The text "three" is in the last row, so finding it shows that the rows were written to the
    // end. A workbook is a zip archive, whose content begins with PK. With a style sheet named in
    // the options, that file must appear in the same folder.
    const SavedFile files[] = {{"out.html", "TableName=Lab", "three", nullptr},
                               {"plain.xml", "xsl=", "three", nullptr},
                               {"styled.xml", "xsl=styled.xsl", "three", "styled.xsl"},
                               {"fixed.txt", "format=fixed", "three", nullptr},
                               {"book.xlsx", "sheet=S1", "PK", nullptr}};
    for (const SavedFile& file : files) {
        const std::string path = home + "/" + file.name;
        dialogs->expectSaveResult({true, path, file.supl, false, ""});
        main->queryPane().doSaveResult();
        EXPECT_NE(fileContents(path).find(file.holds), std::string::npos) << file.name;
        if (file.beside) {
            EXPECT_FALSE(fileContents(home + "/" + file.beside).empty()) << file.beside;
        }
    }
}

TEST_F(QueryPaneTest, ADoubleClickOnAPictureCellShowsItsFile) {
    addLab();
    QImage image(30, 20, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before it is saved.
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    image.save(&buffer, "PNG");
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open((home + "/lab.db").c_str(), &database), SQLITE_OK);
    // The table is made through SQLite itself, because the picture's bytes are bound as a
    // parameter and cannot stand in a plain statement text.
    sqlite3_exec(database, "CREATE TABLE p (id INTEGER, pic BLOB)", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(database, "INSERT INTO p VALUES (1, ?)", -1, &insert, nullptr);
    // Parameters count from 1, and SQLITE_TRANSIENT makes SQLite keep its own copy of the bytes.
    sqlite3_bind_blob(insert, 1, png.constData(), static_cast<int>(png.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_close(database);

    run("lab: select * from p");
    DataGrid& grid = main->DataGridQuery();
    const QModelIndex cell = grid.model()->index(0, 1);
    grid.setCurrentIndex(cell);
    const QPoint centre = grid.visualRect(cell).center();
    // The single click comes first, as with a real mouse, at the middle of the cell in viewport
    // coordinates.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(dialogs->picturesShown(), 1);
    EXPECT_EQ(dialogs->image().pixmap().size(), QSize(30, 20));
    // The file name ends in row and column, both counted from 1: the model's cell (0, 1) becomes
    // 1_2. The file must hold the picture's bytes unchanged.
    EXPECT_EQ(fileContents(tempFolder() + "/MainWinBLOB1_2"), png.toStdString());
}

TEST_F(QueryPaneTest, BlobQueryRefusesOtherStatements) {
    addLab();
    main->txtQuery().setPlainText("lab: create table b (x blob)");
    // Two messages are due in this order, the refusal and then the note that there is no result.
    ui->expectMessageContaining("Invalid blob query").expectMessage("No result obtained");
    toolbarButton("exe_blob").trigger();
}

TEST_F(QueryPaneTest, ClearEmptiesTheQueryBox) {
    main->txtQuery().setPlainText("x");
    toolbarButton("new_qry").trigger();
    EXPECT_EQ(main->txtQuery().toPlainText(), "");
}

class QueryPaneServerTest : public QueryPaneTest {};

TEST_F(QueryPaneServerTest, ThreeResultsAreShownOneAfterTheOther) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    // The path is left empty because the alias is reached through a data source with its user and
    // password.
    engine->AddDbAlias("pg", "", source.name, source.user, source.password);
    // Three statements in one text give three results of different shape, so each step can be told
    // by its fields.
    run("pg: select 1 as a; select 2 as b, 3 as c; select cast('x' as varchar(5)) as d");
    EXPECT_EQ(panel("ResCount"), "Result Count: 1 of 3");
    EXPECT_TRUE(toolbarButton("next_res").isEnabled());
    EXPECT_EQ(shown().fields().item(0).name(), "a");
    toolbarButton("next_res").trigger();
    EXPECT_EQ(panel("ResCount"), "Result Count: 2 of 3");
    // The second result has the columns b and c, which shows that the grid changed along with the
    // counter.
    EXPECT_EQ(shown().fields().count(), 2u);
    toolbarButton("next_res").trigger();
    EXPECT_EQ(panel("ResCount"), "Result Count: 3 of 3");
    // The button goes off at the last result, so the call below goes to the pane directly.
    EXPECT_FALSE(toolbarButton("next_res").isEnabled());
    ui->expectMessage("No next result");
    main->queryPane().doNextResult();
}

TEST_F(QueryPaneServerTest, LongCellsOfAServerResultAndTheRowGuard) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    engine->AddDbAlias("pg", "", source.name, source.user, source.password);
    // Names of the test's own keep runs against the same server apart.
    const std::string shapes = tarnwick::testing::uniqueName("shapes");
    const std::string big = tarnwick::testing::uniqueName("big");
    // Row 1 has a name of 6000 characters and a blob of ten bytes, row 2 a memo of 400 characters
    // and an empty blob, and row 3 a memo of 1200 characters and no blob.
    run("pg: drop table if exists " + shapes + "; create table " + shapes +
        " (id integer, memo text, name varchar(6000), pic bytea); insert into " + shapes +
        " values (1, 'x', repeat('v', 6000), '\\x00010203040506070809'), (2, repeat('s', 400), null, ''),"
        " (3, repeat('m', 1200), null, null); drop table if exists " +
        big + "; create table " + big + " as select g as id from generate_series(1, 3000) g");
    run("pg: select * from " + shapes + " order by id");
    const automation::Collection& texts = *main->resultArea().resultCells().LongTextGroup();
    // The keys are row and column counted from 1: "3_2" is the memo of row 3, and "1_3" the name
    // of row 1.
    EXPECT_EQ(texts.item("3_2").toString(), std::string(1200, 'm'));
    EXPECT_EQ(texts.item("2_2").toString(), std::string(400, 's'));
    EXPECT_EQ(texts.item("1_3").toString(), std::string(6000, 'v'));
    // The shown row holds the first 500 characters, a note and the key 3_2, under which the full
    // text is kept. Here the column counts from 0, so column 1 is the same memo.
    EXPECT_EQ(shown().valueAt(3, 1).toString(), std::string(500, 'm') + "...... (data is truncated)3_2");
    // The length is given because the first byte is zero and would end the text at once. \10 and
    // \11 are octal for 8 and 9.
    EXPECT_EQ(fileContents(tempFolder() + "/MainWinBLOB1_4"), std::string("\0\1\2\3\4\5\6\7\10\11", 10));
    // Only the blob of row 1 is kept; the empty one and the null one make no entry.
    EXPECT_EQ(main->resultArea().resultCells().BlobGroup()->count(), 1u);

    main->DataGridQuery().setCurrentIndex(main->DataGridQuery().model()->index(2, 1));
    // The model counts from 0, so (2, 1) is the cell with the key 3_2. The dialog must get all
    // 1200 characters, not the shortened text of the cell.
    emit main->DataGridQuery().doubleClicked(main->DataGridQuery().model()->index(2, 1));
    ASSERT_EQ(dialogs->longTextsShown().size(), 1u);
    EXPECT_EQ(dialogs->longTextsShown()[0].size(), 1200);

    // The 3000 rows are enough to bring up the question, and the answer 100 limits what is read.
    dialogs->expectRowCount(3000, 100);
    run("pg: select * from " + big);
    EXPECT_EQ(shown().recordCount(), 100);
    run("pg: drop table " + shapes + "; drop table " + big);
}

}  // namespace
