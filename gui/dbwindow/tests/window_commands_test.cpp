/*
 * Drives a database window through its toolbar buttons, menu items and mouse presses, then reads
 * the outcome from the query box, grid, tree, panels, clipboard or saved file. A test opens the
 * window on a SQLite file or a server alias, runs SQL if it needs a result, and triggers actions
 * by name. Dialogs and messages come up while an action is being triggered, so their answers and
 * expectations are set up before the trigger. The PostgreSQL and MariaDB tests need a data source
 * for that server.
 */
#include "query_window_fixture.h"

#include "dbwindow/dbo_tree.h"
#include "dbwindow/form_sub_main.h"
#include "dbwindow/object_tree.h"

#include "ado/connection.h"
#include "common/testing/recording_program.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidgetItem>

namespace tarnwick {
namespace {

using testing::WhenShown;

// Adds what several tests share: answering the filter dialog, and a MariaDB window with a second
// database to move to. Both rely on the inherited helpers for aliases, windows and actions.
class WindowCommandsTest : public testing::QueryWindowFixture {
protected:
    // The filter dialog answered with that text.
    static void filter(FormSubMain& form, const char* command, const QString& text) {
        // The answer has to exist before the trigger: the dialog opens and is closed while
        // trigger() runs, which is why fired() can be checked right after it.
        WhenShown answer("DlgFilter", [&](QWidget& dialog) {
            testing::findWidget<QPlainTextEdit>(dialog, "Text1").setPlainText(text);
            testing::clickButton(dialog, "OKButton");
        });
        action(form, command).trigger();
        EXPECT_TRUE(answer.fired());
    }

    // A MariaDB window whose server also has the database tarnwick_second.
    FormSubMain& openWithSecondDatabase(const testing::DataSource& source) {
        // IF NOT EXISTS lets the test run again on a server that kept the database from an earlier
        // run; nothing here drops it.
        addServerAlias("maria", source)->execute("CREATE DATABASE IF NOT EXISTS tarnwick_second");
        return openWindow("maria");
    }

    // Lists direct children only, in tree order, so a comparison also fixes the order of the
    // folders.
    static std::vector<std::string> childTexts(const QTreeWidgetItem& node) {
        std::vector<std::string> texts;
        for (int i = 0; i < node.childCount(); ++i) texts.push_back(node.child(i)->text(0).toStdString());
        return texts;
    }
};

// The tests count on these rows: ordered by id, row 3 of the grid holds 'three', and id 2 alone
// gives 'two'.
const std::vector<std::string> kEmp{"CREATE TABLE emp (id INTEGER PRIMARY KEY, name VARCHAR(20))",
                                    "INSERT INTO emp VALUES (1, 'one'), (2, 'two'), (3, 'three')"};

// Each toolbar button and its menu item reach the same operation; what each did is seen on
// the window.
TEST_F(WindowCommandsTest, ToolbarButtonsAndMenuItemsReachTheirOperations) {
    FormSubMain& form = openSqlite("sales", kEmp);
    form.show();
    QApplication::setActiveWindow(&form);
    struct Case {
        const char* button;
        const char* item;
        std::function<void()> arrange;
        std::function<void()> check;
    };
    // Reads the box at the time of the call, so the checks see what the action left there and not
    // the text at set-up.
    const auto queryText = [&] { return form.txtQuery().toPlainText().toStdString(); };
    // In cell() rows count from 1 and columns from 0: the query for id 2 yields one row with one
    // column, so "two" is at (1, 0).
    const Case cases[] = {
        {"clear", "mnuClear", [&] { form.txtQuery().setPlainText("select 1"); }, [&] { EXPECT_EQ(queryText(), ""); }},
        {"exe_qry", "mnuExecute", [&] { form.txtQuery().setPlainText("select name from emp where id = 2"); },
         [&] { EXPECT_EQ(cell(form, 1, 0), "two"); }},
        {"copy", "mnuCopy",
         [&] {
             // An emptied clipboard keeps the toolbar pass from satisfying the menu pass. The grid
             // gets the focus because the expected "three" is a value in the result, not text in
             // the query box.
             QApplication::clipboard()->clear();
             form.DataGridQuery().setFocus();
         },
         [&] { EXPECT_TRUE(QApplication::clipboard()->text().contains("three")); }},
        {"dthelp", "dthelp", [] {}, [&] { EXPECT_TRUE(context->openForms().Exists("DlgTypeHelp")); }},
    };
    for (const Case& c : cases) {
        for (const char* name : {c.button, c.item}) {
            SCOPED_TRACE(name);
            // Every pass starts from the full result again. Without this, the copy case would meet
            // the single row 'two' that the execute case left behind.
            run(form, "select id, name from emp order by id");
            c.arrange();
            action(form, name).trigger();
            c.check();
            // The type help must go before the next pass, or the form opened by the button would
            // still be registered and the menu item's check would pass without it doing anything.
            if (QWidget* help = context->openForms().Item("DlgTypeHelp")) delete help;
        }
    }

    // filter, sort and save each open their dialog from either place
    for (const auto& [command, dialog] : {std::pair{"filterR", "DlgFilter"}, std::pair{"mnuFilter", "DlgFilter"},
                                          std::pair{"sortR", "DlgSort"}, std::pair{"mnuSort", "DlgSort"}}) {
        SCOPED_TRACE(command);
        // Closing the dialog stands for the user backing out, so only its opening is tested and
        // the result stays as it was.
        WhenShown cancel(dialog, [](QWidget& shown) { shown.close(); });
        action(form, command).trigger();
        EXPECT_TRUE(cancel.fired());
    }
    for (const char* command : {"save_res", "mnuSaveRes"}) {
        // One answer is queued for each trigger, ahead of it, because the save dialog is asked for
        // during the action.
        dialogs->expectSaveResult({});
        action(form, command).trigger();
    }

    // the switch button itself does nothing
    form.txtQuery().setPlainText("kept");
    action(form, "switch").trigger();
    EXPECT_EQ(queryText(), "kept");
    // Column 1 of row 3 is the name in the last result the loop ran, so the grid kept its rows as
    // well.
    EXPECT_EQ(cell(form, 3, 1), "three");

    // Next Result reports from the menu even while its button is disabled
    EXPECT_FALSE(action(form, "next_res").isEnabled());
    ui->expectMessage("No next result");
    action(form, "mnuNextRes").trigger();
}

// Puts a recording xdg-open in front of the real one on PATH, so the page is requested without a
// browser starting.
TEST_F(WindowCommandsTest, HelpPagesOpenInTheBrowser) {
    FormSubMain& form = openSqlite("sales", kEmp);
    for (const auto& [item, page] :
         {std::pair{"mnuGenH", "GHelpIndex.html"}, std::pair{"mnuSynH", "QStartIndex.html"}}) {
        // Made anew for each page, so the arguments read below belong to this menu item and not to
        // the one before.
        testing::RecordingProgram browser("xdg-open");
        testing::ScopedEnvironment searchPath("PATH",
                                              browser.folder() + ":" + qEnvironmentVariable("PATH").toStdString());
        action(form, item).trigger();
        // Exactly one argument is expected, the page's path under the test's home folder.
        EXPECT_EQ(browser.waitForArguments(), QStringList{QString::fromStdString(home + "/zelk_help/" + page)});
    }
}

// Paste depends on the cut before it: the cut empties the box and fills the clipboard, and the
// paste brings the same text back.
TEST_F(WindowCommandsTest, CutAndPasteWorkOnTheQueryBox) {
    FormSubMain& form = openSqlite("sales", kEmp);
    form.show();
    QApplication::setActiveWindow(&form);
    form.txtQuery().setFocus();
    for (const char* pair : {"toolbar", "menu"}) {
        SCOPED_TRACE(pair);
        const bool toolbar = std::string(pair) == "toolbar";
        // The text is set and selected again for each pass, so the menu pass does not lean on what
        // the toolbar's paste left.
        form.txtQuery().setPlainText("select 1");
        form.txtQuery().selectAll();
        action(form, toolbar ? "cut" : "mnuCut").trigger();
        EXPECT_EQ(form.txtQuery().toPlainText(), "");
        EXPECT_EQ(QApplication::clipboard()->text(), "select 1");
        action(form, toolbar ? "paste" : "mnuPaste").trigger();
        EXPECT_EQ(form.txtQuery().toPlainText(), "select 1");
    }
}

// A press on the timing panel hides it; a press in the bar's bottom right corner brings it
// back; a press elsewhere changes nothing.
TEST_F(WindowCommandsTest, TheTimingPanelHidesOnAClickAndComesBackFromTheCorner) {
    FormSubMain& form = openSqlite("sales", kEmp);
    form.show();
    QStatusBar& bar = form.StatusBar1();
    QLabel& timing = form.StatusPanel("dT");
    ASSERT_FALSE(timing.isHidden());

    QTest::mousePress(&timing, Qt::LeftButton, {}, timing.rect().center());
    EXPECT_TRUE(timing.isHidden());

    // With a bar of 800 by 24, the presses at (400, 23), (799, 1) and (720, 23) miss and (799, 23)
    // hits: the corner needs both the right end and the bottom edge, and nine tenths of the width
    // is not yet far enough.
    const int w = bar.width();
    const int h = bar.height();
    for (const QPoint elsewhere : {QPoint(w / 2, h - 1), QPoint(w - 1, 1), QPoint(w * 9 / 10, h - 1)}) {
        QTest::mousePress(&bar, Qt::LeftButton, {}, elsewhere);
        EXPECT_TRUE(timing.isHidden()) << elsewhere.x() << "," << elsewhere.y();
    }
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(w - 1, h - 1));
    EXPECT_FALSE(timing.isHidden());
    // the corner switches it off again
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(w - 1, h - 1));
    EXPECT_TRUE(timing.isHidden());
    // the other panels take no part
    QTest::mousePress(&form.StatusPanel("general"), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(timing.isHidden());
}

TEST_F(WindowCommandsTest, PostgreSqlResultIsFilteredSortedAndSaved) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::Postgres);
    addServerAlias("pg", source);
    FormSubMain& form = openWindow("pg");
    // Five rows, ids 1 to 5 with names n1 to n5; the counts and cells below follow from them.
    run(form, "select g as id, cast('n' || g as varchar(10)) as name from generate_series(1, 5) g order by g");
    ASSERT_EQ(panel(form, "RowCount"), "Record Count: 5");

    // Ids 4 and 5 remain, hence 2. The blank text in the next call removes the filter and brings
    // back all 5 rows.
    filter(form, "filterR", "id > 3");
    EXPECT_EQ(panel(form, "RowCount"), "Record Count: 2");
    filter(form, "mnuFilter", "  ");
    EXPECT_EQ(panel(form, "RowCount"), "Record Count: 5");
    filter(form, "filterR", "id < 3");
    // An unknown column is reported and the filter before it stays in force: ids 1 and 2 are still
    // the records shown.
    ui->expectMessage("Invalid filter condition. Setting filer failed.");
    filter(form, "filterR", "nosuch = 1");
    EXPECT_EQ(shown(form).recordCount(), 2);
    EXPECT_EQ(panel(form, "RowCount"), "Record Count: 2");
    // The filter is lifted before sorting; with id < 3 still set, the descending order would start
    // with n2 instead of n5.
    filter(form, "filterR", "");

    const auto sort = [&](const QString& order) {
        WhenShown answer("DlgSort", [&](QWidget& dialog) {
            // The combo offers the result's columns, here id and name.
            EXPECT_EQ(testing::findWidget<QComboBox>(dialog, "Combo1").count(), 2);
            testing::findWidget<QPlainTextEdit>(dialog, "Text1").setPlainText(order);
            testing::clickButton(dialog, "OKButton");
        });
        action(form, "sortR").trigger();
    };
    sort("id DESC");
    EXPECT_EQ(cell(form, 1, 1), "n5");
    ui->expectMessage("Invalid order clause. Setting sort failed.");
    sort("nosuch");
    // The rejected order leaves the earlier one in place, so id 5 is still on top.
    EXPECT_EQ(cell(form, 1, 1), "n5");

    const std::string target = home + "/pg.txt";
    dialogs->expectSaveResult({true, target, "FieldDelimit=;, RecordDelimit=vbcrlf", false, ""});
    action(form, "save_res").trigger();
    const std::string saved = testing::fileContents(target);
    // rfind from position 0 tests only the start of the file: the column names, joined by the
    // chosen delimiter and ended by CR LF.
    EXPECT_EQ(saved.rfind("id;name\r\n", 0), 0u) << saved;
    // Six line ends are the header and five rows, so the last row is terminated too.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 6) << saved;

    // a row count in the text box: filter, sort and save ask nothing
    run(form, "create temporary table tw_count (id int)");
    // isVisibleTo asks about the grid's own state within the form, whether or not the form is on
    // the screen. The steps below mean something only while the grid is hidden.
    ASSERT_FALSE(form.DataGridQuery().isVisibleTo(&form));
    for (const char* command : {"filterR", "sortR", "save_res"}) {
        WhenShown none(command[0] == 'f' ? "DlgFilter" : "DlgSort", [](QWidget& shown) { shown.close(); });
        action(form, command).trigger();
        EXPECT_FALSE(none.fired()) << command;
    }
}

TEST_F(WindowCommandsTest, RefreshOnSqliteBuildsTheSameTreeWithNewTables) {
    FormSubMain& form = openSqlite("sales", kEmp);
    DBOTree& tree = form.objectTree().DBOTreeControl();
    // The caption is kept as a copy, since the refresh rebuilds the tree; nodes are fetched again
    // afterwards instead of being held across it.
    const QString root = tree.topLevelItem(0)->text(0);
    run(form, "create table added (id integer)");
    action(form, "mnuRefresh").trigger();
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), root);
    EXPECT_EQ(childTexts(*tree.topLevelItem(0)), (std::vector<std::string>{"Table", "View", "Synonym", "Procedure"}));
    EXPECT_TRUE(tree.isEnabled());
}

TEST_F(WindowCommandsTest, MariaDbRefreshFollowsTheAliasIntoAnotherDatabase) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::MariaDb);
    FormSubMain& form = openWithSecondDatabase(source);
    // Guards the checks below: if the alias already started in the second database, they would
    // hold without any change.
    ASSERT_NE(form.objectTree().DefaultDbName(), "tarnwick_second");

    run(form, "use tarnwick_second");
    action(form, "mnuRefresh").trigger();
    EXPECT_EQ(form.objectTree().DefaultDbName(), "tarnwick_second");
    EXPECT_EQ(form.objectTree().DefaultDatabase(), "tarnwick_second");
    QTreeWidgetItem* second = FindNodeByText(form.objectTree().DBOTreeControl(), "tarnwick_second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(childTexts(*second), (std::vector<std::string>{"Table", "View", "Synonym", "Procedure"}));
}

// "Change Database" is chosen by the item's caption; the current name or Cancel runs nothing,
// another name runs "use" on the alias and refreshes.
TEST_F(WindowCommandsTest, ChangeDatabaseRunsUseOnlyForAnotherName) {
    TARNWICK_REQUIRE_SOURCE(source, testing::Server::MariaDb);
    FormSubMain& form = openWithSecondDatabase(source);
    const std::string first = form.objectTree().DefaultDbName();
    action(form, "mnuSQLPlus").setText("Change Database");
    // With an empty list the name gets in only as typed text; setCurrentText on a combo that is
    // not editable would ignore a name it does not list.
    const auto choose = [&](const std::string& name, const char* button) {
        WhenShown answer("DlgChangeDB", [&](QWidget& dialog) {
            auto& combo = testing::findWidget<QComboBox>(dialog, "CmbDB");
            EXPECT_EQ(combo.count(), 0);  // catalogs are read for SQL Server only
            combo.setCurrentText(QString::fromStdString(name));
            testing::clickButton(dialog, button);
        });
        action(form, "mnuSQLPlus").trigger();
        EXPECT_TRUE(answer.fired());
    };
    // A marker: a "use" that runs is left in the query box, as the later check shows, so unchanged
    // text means that nothing ran.
    form.txtQuery().setPlainText("untouched");
    choose(first, "OKButton");
    choose("tarnwick_second", "cmdCancel");
    EXPECT_EQ(form.txtQuery().toPlainText(), "untouched");
    EXPECT_EQ(form.objectTree().DefaultDbName(), first);

    choose("tarnwick_second", "OKButton");
    EXPECT_EQ(form.txtQuery().toPlainText(), "use tarnwick_second");
    EXPECT_EQ(form.objectTree().DefaultDbName(), "tarnwick_second");

    // a failing use reports and the tree is still rebuilt on the current database
    ui->expectMessageContaining("no_such_db");
    choose("no_such_db", "OKButton");
    EXPECT_EQ(form.objectTree().DefaultDbName(), "tarnwick_second");
}

}  // namespace
}  // namespace tarnwick
