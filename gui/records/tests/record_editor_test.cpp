// The record editor on real results, opened by the main window's and a database window's
// "Zi RaDuviza" command and driven through its controls.
#include "record_editor_fixture.h"

#include "records/dlg_drag_help.h"
#include "records/drag_tools.h"
#include "records/key_chooser.h"

#include "common/framework/form_conventions.h"
#include "common/results/data_grid.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "common/testing/window_look.h"
#include "controls/draggable_text.h"
#include "controls/record_grid_helpers.h"
#include "controls/scrolled_window.h"

#include "ado/recordset.h"
#include "zelk/tarnwick.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

namespace tarnwick::testing {
namespace {

const char* const kRefreshAdvice =
    "Database action is a success, but the recordset needs to be refreshed.\r\n"
    "You'd better leave ZiRaDuviza and execute the data-retrieving query again.";

using RecordEditorTest = RecordEditorFixture;

// A keyed result: the selection grid shows the key only; a typed change becomes the UPDATE,
// Cancel sends nothing, OK changes the row once in the table and in the local result, and
// the main window's grid shows the change after the editor closed.
TEST_F(RecordEditorTest, KeyedResultUpdatesOneRowOnceAndShowsItLocally) {
    useSqlite({"CREATE TABLE changes (id integer)",
               "CREATE TRIGGER item_changed AFTER UPDATE ON rec_items BEGIN INSERT INTO changes VALUES (NEW.id); END"});
    showInMain("select * from rec_items order by id");
    mainResult().setAbsolutePosition(2);
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        EXPECT_EQ(shownColumns(editor.controls().SelectionGrid()), QStringList{"id"});
        EXPECT_TRUE(editor.controls().Frame3().isHidden());
        EXPECT_FALSE(editor.controls().Check1().isChecked());
        EXPECT_TRUE(editor.controls().Option1().isChecked());
        EXPECT_EQ(statement(editor), "UPDATE rec_items SET ? WHERE ?");
        EXPECT_EQ(valueShown(editor, "name"), "pear");

        typeValue(editor, "name", "peach");
        EXPECT_EQ(statement(editor), "UPDATE rec_items SET name='peach' WHERE id=2");
        execute(editor, false);
        EXPECT_EQ(valueOf("SELECT count(*) FROM changes"), "0");

        execute(editor);
        EXPECT_EQ(panel(editor, 1), "1 rows affected");
        EXPECT_EQ(editor.LoadedValues()[1], "peach");
        EXPECT_EQ(names(*editor.controls().SelectionGrid().dataSource()),
                  (std::vector<std::string>{"apple", "peach", "plum", "fig"}));
    }));
    EXPECT_EQ(valueOf("SELECT count(*) FROM changes"), "1");
    EXPECT_EQ(databaseNames("rec_items"), (std::vector<std::string>{"apple", "peach", "plum", "fig"}));
    EXPECT_EQ(main->DataGridQuery().model()->index(1, 1).data().toString(), "peach");
    // the result stays a local copy: what the editor changed in it never reaches the table again
    ado::Recordset& result = mainResult();
    EXPECT_FALSE(result.activeConnection());
    result.setAbsolutePosition(1);
    result.fields().item("name").setValue(automation::Variant("local only"));
    result.moveNext();
    EXPECT_EQ(valueOf("SELECT name FROM rec_items WHERE id = 1"), "apple");
    EXPECT_EQ(valueOf("SELECT count(*) FROM changes"), "1");
}

// The field grid's value cells: a key refuses edits outside Insert, Esc drops the edit, Enter
// commits it and rebuilds the statement without breaking the line, and only a typed change
// from the loaded value rebuilds.
TEST_F(RecordEditorTest, ValueCellsEditAsTyped) {
    useSqlite();
    showInMain("select * from rec_items order by id");
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        clickValue(editor, "id");
        EXPECT_TRUE(editor.controls().txtEdit().isHidden());
        EXPECT_EQ(panel(editor, 1), "Key field cannot be changed");
        EXPECT_EQ(beeps, 1);

        // the user types over the name and ends with the key
        QLineEdit& box = editor.controls().txtEdit();
        const auto typeName = [&](const char* text, Qt::Key key) {
            clickValue(editor, "name");
            EXPECT_TRUE(box.isVisible());
            box.selectAll();
            QTest::keyClicks(&box, text);
            QTest::keyClick(&box, key);
            EXPECT_TRUE(box.isHidden());
        };
        typeName("kiwi", Qt::Key_Escape);
        EXPECT_EQ(valueShown(editor, "name"), "apple");
        EXPECT_EQ(statement(editor), "UPDATE rec_items SET ? WHERE ?");
        typeName("kiwi", Qt::Key_Return);
        EXPECT_EQ(valueShown(editor, "name"), "kiwi");
        EXPECT_EQ(statement(editor), "UPDATE rec_items SET name='kiwi' WHERE id=1");
        typeName("apple", Qt::Key_Enter);  // typed back to the loaded value: the statement stays
        EXPECT_EQ(valueShown(editor, "name"), "apple");
        EXPECT_EQ(statement(editor), "UPDATE rec_items SET name='kiwi' WHERE id=1");

        clickValue(editor, "qty");  // Down commits the edit and moves on
        editor.controls().txtEdit().selectAll();
        QTest::keyClicks(&editor.controls().txtEdit(), "7");
        QTest::keyClick(&editor.controls().txtEdit(), Qt::Key_Down);
        EXPECT_TRUE(editor.controls().txtEdit().isHidden());
        EXPECT_EQ(editor.controls().Fg1().currentRow(), rowOf(editor, "price"));
        EXPECT_EQ(statement(editor), "UPDATE rec_items SET qty=7 WHERE id=1");
        editor.controls().Text1().setPlainText("UPDATE rec_items SET qty=8 WHERE id=1");  // a hand edit
        typeValue(editor, "qty", "5");  // back to the loaded value: no rebuild
        EXPECT_EQ(statement(editor), "UPDATE rec_items SET qty=8 WHERE id=1");
        clickButton(editor, "CmdUpdateQuery");
        EXPECT_EQ(statement(editor), "UPDATE rec_items SET  WHERE id=1");

        editor.controls().Option2().click();
        EXPECT_EQ(statement(editor), "DELETE FROM rec_items WHERE id=1");
        editor.controls().Option3().click();
        clickValue(editor, "id");
        EXPECT_TRUE(editor.controls().txtEdit().isVisible());  // Insert takes a key value
        EXPECT_EQ(beeps, 1);
    }));
}

// A keyless result from a database window: the chooser covers the selection grid, the check
// column restricts; ticked fields become the keys.
TEST_F(RecordEditorTest, KeylessResultOffersTheKeyChooser) {
    useSqlite();
    FormSubMain& window = showInDatabaseWindow("select * from rec_items_nokey order by id");
    ASSERT_TRUE(editFrom(window, [&](DlgZiRaDuviza& editor) {
        KeyChooser& chooser = editor.controls().Frame3();
        EXPECT_TRUE(chooser.isVisible());
        EXPECT_TRUE(chooser.Text3().isVisible());
        EXPECT_TRUE(chooser.Text3().toPlainText().startsWith("Key fields are not detectable."));
        EXPECT_TRUE(shownColumns(editor.controls().SelectionGrid()).isEmpty());
        EXPECT_TRUE(editor.controls().Check1().isChecked());
        EXPECT_FALSE(editor.controls().Check1().isEnabled());
        EXPECT_EQ(ColumnWidth(editor.controls().Fg1(), 2), 300);

        // a ticked row restricts, whatever its value
        clickValue(editor, "name", 2);
        editor.controls().Option2().click();
        EXPECT_EQ(statement(editor), "DELETE FROM rec_items_nokey WHERE name='apple'");

        clickButton(chooser, "cmdDoKey");
        EXPECT_EQ(chooser.cmdDoKey().text(), "OK");
        EXPECT_TRUE(chooser.cmdQuit().isVisible());
        EXPECT_TRUE(chooser.ScrolledWindow2().isVisible());
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(chooser.Check2(i).isVisible()) << i;
        EXPECT_TRUE(chooser.Check2(6).isHidden());
        EXPECT_EQ(chooser.Check2(5).text(), "stamp");
        clickButton(chooser, "cmdDoKey");  // nothing ticked: back to the explanation
        EXPECT_EQ(chooser.cmdDoKey().text(), "Help Me");
        EXPECT_TRUE(chooser.Text3().isVisible());
        EXPECT_TRUE(chooser.isVisible());

        clickButton(chooser, "cmdDoKey");
        chooser.Check2(0).setChecked(true);
        clickButton(chooser, "cmdDoKey");
        EXPECT_TRUE(chooser.isHidden());
        EXPECT_EQ(shownColumns(editor.controls().SelectionGrid()), QStringList{"id"});
        EXPECT_FALSE(editor.controls().Check1().isChecked());
        EXPECT_TRUE(editor.controls().Check1().isEnabled());
        EXPECT_EQ(ColumnWidth(editor.controls().Fg1(), 2), 0);
        EXPECT_EQ(statement(editor), "DELETE FROM rec_items_nokey WHERE id=1");
    }));
}

// The alias's kind of source limits the statements; an HTML source is refused before loading.
TEST_F(RecordEditorTest, FileSourcesRestrictTheQueryTypes) {
    useSqlite();
    std::filesystem::create_directories(home + "/texts");
    for (const char* file : {"/texts/a.txt", "/book.xlsx", "/page.html"}) std::ofstream(home + file) << "id\n";
    engine->AddDbAlias("txt", home + "/texts/*.txt");
    engine->AddDbAlias("book", home + "/book.xlsx");
    engine->AddDbAlias("web", home + "/page.html");
    std::string query = "lite:select * from rec_items order by id";
    DataGrid grid;
    grid.setDataSource(engine->SQLRead(query));
    {
        DlgZiRaDuviza editor(*context, nullptr);
        ui->expectMessage("Sorry, you cannot use RaDaDazod with this data source.");
        EXPECT_FALSE(editor.Init(context->engine(), grid, nullptr, query, "web", "rec_items"));
        EXPECT_FALSE(editor.isVisible());
    }
    {
        DlgZiRaDuviza editor(*context, nullptr);
        ui->expectMessage("You can do insert with this data source, but not update or delete.");
        ASSERT_TRUE(editor.Init(context->engine(), grid, nullptr, query, "txt", "rec_items"));
        EXPECT_FALSE(editor.controls().Option1().isEnabled());
        EXPECT_FALSE(editor.controls().Option2().isEnabled());
        EXPECT_TRUE(editor.controls().Option3().isChecked());
        EXPECT_TRUE(
            statement(editor).startsWith("INSERT INTO rec_items( id, name, qty, price, made, stamp ) VALUES( 1"));
        editor.Unload();
    }
    {
        DlgZiRaDuviza editor(*context, nullptr);
        ui->expectMessage("You can do insert and update with this data source, but not delete.");
        ASSERT_TRUE(editor.Init(context->engine(), grid, nullptr, query, "book", "rec_items"));
        EXPECT_TRUE(editor.controls().Option1().isEnabled());
        EXPECT_FALSE(editor.controls().Option2().isEnabled());
        EXPECT_TRUE(editor.controls().Option1().isChecked());
        editor.Unload();
    }
}

// An insert into an empty result: only Insert at first, Update and Delete once a row is there;
// a quote in a value shows as typed.
TEST_F(RecordEditorTest, InsertIntoAnEmptyResultEnablesUpdateAndDelete) {
    useSqlite();
    showInMain("select * from rec_items where id = 0");
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        EXPECT_TRUE(editor.controls().Option3().isChecked());
        EXPECT_FALSE(editor.controls().Option1().isEnabled());
        EXPECT_FALSE(editor.controls().Option2().isEnabled());
        typeValue(editor, "id", "10");
        typeValue(editor, "name", "O'Brien");
        EXPECT_EQ(statement(editor),
                  "INSERT INTO rec_items( id, name, qty, price, made, stamp ) VALUES( 10, 'O''Brien', NULL, NULL, "
                  "NULL, NULL )");
        execute(editor);
        EXPECT_EQ(panel(editor, 1), "1 rows affected");
        EXPECT_TRUE(editor.controls().Option1().isEnabled());
        EXPECT_TRUE(editor.controls().Option2().isEnabled());
    }));
    EXPECT_EQ(names(mainResult()), std::vector<std::string>{"O'Brien"});
    EXPECT_EQ(valueOf("SELECT name FROM rec_items WHERE id = 10"), "O'Brien");
}

// A filter of the caller's result is removed while the editor is open and put back on close.
TEST_F(RecordEditorTest, FilterRemovedAtLoadReturnsOnClose) {
    useSqlite();
    showInMain("select * from rec_items order by id");
    mainResult().setFilter("qty > 10");
    ui->expectMessage("Recordset filter is removed.");
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        EXPECT_EQ(editor.controls().SelectionGrid().dataSource()->recordCount(), 4);
        EXPECT_EQ(valueShown(editor, "name"), "apple");  // the first record once the filter is gone
    }));
    EXPECT_EQ(mainResult().filter().textOrEmpty(), "qty > 10");
    EXPECT_EQ(names(mainResult()), (std::vector<std::string>{"pear", "plum"}));
}

// A bad value and a refused statement keep the statement box and the loaded values.
TEST_F(RecordEditorTest, BadInputKeepsTheStatementAndTheLoadedValues) {
    useSqlite();
    showInMain("select * from rec_items order by id");
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        editor.controls().Option3().click();
        const QString before = statement(editor);
        typeValue(editor, "made", "2024-13-45");
        EXPECT_EQ(panel(editor, 1), "Error: Invalid date in made");
        EXPECT_TRUE(panel(editor, 2).startsWith("Date Time: "));
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(statement(editor), before);

        editor.controls().Option1().click();
        editor.controls().Text1().setPlainText("update rec_items set qty=1 where id=99");  // changes nothing
        execute(editor);
        EXPECT_EQ(panel(editor, 1), "0 rows affected");
        EXPECT_FALSE(editor.Executed());

        editor.controls().Text1().setPlainText("UPDATE no_such_table SET name='x' WHERE id=1");
        ui->expectMessageContaining("no_such_table");
        execute(editor);
        EXPECT_TRUE(panel(editor, 1).contains("no_such_table")) << panel(editor, 1).toStdString();
        EXPECT_EQ(beeps, 2);
        EXPECT_EQ(statement(editor), "UPDATE no_such_table SET name='x' WHERE id=1");
        EXPECT_EQ(editor.LoadedValues()[1], "apple");
        EXPECT_FALSE(editor.Executed());
    }));
}

// A DELETE whose WHERE is no local filter is shown by the keys of the rows read before it ran;
// without keys the user is told to run the query again.
TEST_F(RecordEditorTest, PostgreSqlDeleteByAFunctionIsMirroredByTheKeysReadBefore) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    usePostgres(source);
    showInMain("select * from " + items() + " order by id");
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        editor.controls().Text1().setPlainText(
            QString::fromStdString("DELETE FROM " + items() + " WHERE lower(name)='plum'"));
        execute(editor);
        EXPECT_EQ(panel(editor, 1), "1 rows affected");
    }));
    EXPECT_EQ(names(mainResult()), (std::vector<std::string>{"apple", "pear", "fig"}));

    showInMain("select * from " + keyless() + " order by id");
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        editor.controls().Text1().setPlainText(
            QString::fromStdString("DELETE FROM " + keyless() + " WHERE lower(name)='plum'"));
        ui->expectMessage(kRefreshAdvice);
        execute(editor);
    }));
    EXPECT_EQ(databaseNames(keyless()), (std::vector<std::string>{"apple", "pear", "fig"}));
    EXPECT_EQ(names(mainResult()), (std::vector<std::string>{"apple", "pear", "plum", "fig"}));
}

// Changes the local result cannot show faithfully are not shown: an UPDATE that sets a column
// of its own condition, and a condition that the local filter reads otherwise than the server
// (letter case).
TEST_F(RecordEditorTest, PostgreSqlChangesThatCannotBeShownFaithfullyAskForARerun) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    usePostgres(source);
    execute("INSERT INTO " + items() + " VALUES (5, 'PLUM', 1, NULL, NULL, NULL)");
    showInMain("select * from " + items() + " order by id");
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        editor.controls().Text1().setPlainText(
            QString::fromStdString("UPDATE " + items() + " SET name='kiwi' WHERE upper(name)='PEAR'"));
        ui->expectMessage(kRefreshAdvice);
        execute(editor);
        editor.controls().Text1().setPlainText(QString::fromStdString("DELETE FROM " + items() + " WHERE name='plum'"));
        ui->expectMessage(kRefreshAdvice);
        execute(editor);
    }));
    EXPECT_EQ(databaseNames(items()), (std::vector<std::string>{"apple", "kiwi", "fig", "PLUM"}));
    EXPECT_EQ(names(mainResult()), (std::vector<std::string>{"apple", "pear", "plum", "fig", "PLUM"}));
}

// After Execute the selection grid highlights the record the fields show, and the Query box
// holds that record's statement: the edited record after an UPDATE, the record that took the
// deleted one's place after a DELETE, the new record after an INSERT.
TEST_F(RecordEditorTest, AfterExecuteTheGridAndTheQueryBoxFollowTheRecordShown) {
    useSqlite();
    showInMain("select * from rec_items order by id");
    mainResult().setAbsolutePosition(3);
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        DataGrid& records = editor.controls().SelectionGrid();
        EXPECT_EQ(records.currentIndex().row(), 2);
        typeValue(editor, "name", "damson");
        execute(editor);
        EXPECT_EQ(panel(editor, 1), "1 rows affected");
        EXPECT_EQ(records.currentIndex().row(), 2);
        EXPECT_EQ(valueShown(editor, "name"), "damson");
        EXPECT_EQ(valueShown(editor, "id"), "3");

        editor.controls().Option2().click();
        EXPECT_EQ(statement(editor), "DELETE FROM rec_items WHERE id=3");
        execute(editor);
        EXPECT_EQ(panel(editor, 1), "1 rows affected");
        EXPECT_EQ(valueShown(editor, "id"), "4");
        EXPECT_EQ(records.currentIndex().row(), 2);
        EXPECT_EQ(statement(editor), "DELETE FROM rec_items WHERE id=4");
        look(editor, "editor-after-delete");

        editor.controls().Option3().click();
        typeValue(editor, "id", "7");
        typeValue(editor, "name", "lime");
        execute(editor);
        EXPECT_EQ(panel(editor, 1), "1 rows affected");
        EXPECT_EQ(records.currentIndex().row(), 3);
        EXPECT_EQ(valueShown(editor, "name"), "lime");
        EXPECT_EQ(names(*records.dataSource()), (std::vector<std::string>{"apple", "pear", "fig", "lime"}));
    }));
    EXPECT_EQ(databaseNames("rec_items"), (std::vector<std::string>{"apple", "pear", "fig", "lime"}));
}

// A value longer than its column, or one the column's type does not take: the statement is
// refused by the server, whose error stays in the status line with the column named, and no
// row changes.
TEST_F(RecordEditorTest, RefusedValuesShowTheServersErrorWithTheColumn) {
    struct Case {
        Server server;
        const char* flagType;  // a type whose values the editor does not check
        const char* field;
        const char* typed;
        const char* error;  // part of the server's message
    } cases[] = {
        {Server::Postgres, "boolean", "name", "far too long", "value too long"},
        // a Boolean is written as typed: PostgreSQL reads the word as a name
        {Server::Postgres, "boolean", "flag", "maybe", "\"maybe\""},
        {Server::MariaDb, "varchar(5)", "name", "far too long", "Data too long"},
        // a member an ENUM does not have is written as a text: MariaDB names the column
        {Server::MariaDb, "enum('yes','no')", "flag", "nah", "Data truncated"},
    };
    std::set<std::string> added;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.error);
        TARNWICK_REQUIRE_SOURCE(source, c.server);
        alias = c.server == Server::Postgres ? "pg" : "maria";
        if (added.insert(alias).second) addServerAlias(alias, source);
        const std::string t = serverTableName("rec_refused");
        execute("DROP TABLE IF EXISTS " + t);
        execute("CREATE TABLE " + t + " (id integer primary key, name varchar(5), flag " + c.flagType + ")");
        execute("INSERT INTO " + t + " (id, name) VALUES (1, 'ok')");
        showInMain("select * from " + t);
        ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
            typeValue(editor, c.field, c.typed);
            ui->expectMessageContaining(c.error);
            execute(editor);
            EXPECT_TRUE(panel(editor, 1).startsWith(QString(c.field) + ": ")) << panel(editor, 1).toStdString();
            EXPECT_TRUE(panel(editor, 1).contains(c.error)) << panel(editor, 1).toStdString();
            EXPECT_FALSE(editor.Executed());
            // the server's message runs longer than the panel, which cuts it: its whole text is in
            // the message box; every other text of the window stands whole
            std::vector<std::string> cut = LookAtWindow(editor, "editor-refused-" + std::string(c.field));
            std::erase_if(cut, [](const std::string& fault) { return fault.starts_with("StatusBar1/Panel(1):"); });
            EXPECT_EQ(cut, std::vector<std::string>{});
        }));
        EXPECT_EQ(valueOf("SELECT name FROM " + t + " WHERE id = 1"), "ok");
        execute("DROP TABLE " + t);
    }
}

// Copy and paste, and the commands of the movable text box.
TEST_F(RecordEditorTest, CopyPasteAndDragTools) {
    useSqlite();
    showInMain("select * from rec_items order by id");
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        QClipboard& clipboard = *QApplication::clipboard();
        clickButton(editor, "cmdCopy");
        EXPECT_TRUE(findWidget<QFrame>(editor, "FrameCopy").isVisible());
        clickButton(editor, "CopyRecord");
        EXPECT_EQ(clipboard.text(), statement(editor));
        EXPECT_TRUE(findWidget<QFrame>(editor, "FrameCopy").isHidden());
        clickValue(editor, "name", 0);
        clickButton(editor, "cmdCopy");
        clickButton(editor, "CopyField");
        EXPECT_EQ(clipboard.text(), "apple");
        EXPECT_EQ(editor.controls().DragText1().text(), "apple");  // the box follows the field

        clipboard.setText("77");
        clickValue(editor, "qty", 0);
        clickButton(editor, "cmdPaste");
        clickButton(editor, "PasteClipboard");
        EXPECT_EQ(valueShown(editor, "qty"), "77");
        EXPECT_EQ(statement(editor), "UPDATE rec_items SET qty=77 WHERE id=1");
        clickValue(editor, "id", 0);
        clickButton(editor, "cmdPaste");
        clickButton(editor, "PasteClipboard");  // a key is not changed by a paste either
        EXPECT_EQ(valueShown(editor, "id"), "1");
        EXPECT_EQ(panel(editor, 1), "Key field cannot be changed");
        EXPECT_EQ(beeps, 1);

        DraggableText& box = editor.controls().DragText1();
        const TwipRect home = twipGeometry(box);
        clickButton(editor, "cmdDragControl");
        clickButton(editor, "DragHide");
        EXPECT_TRUE(box.isHidden());
        EXPECT_EQ(popupButton(editor, "FrameDrag", "DragHide").text(), "Show");
        clickButton(editor, "cmdPaste");
        EXPECT_FALSE(popupButton(editor, "FramePaste", "PasteDrag").isEnabled());
        clickButton(editor, "PasteQuite");
        clickButton(editor, "cmdDragControl");
        clickButton(editor, "DragHide");
        EXPECT_TRUE(box.isVisible());

        clickButton(editor, "cmdDragControl");
        clickButton(editor, "DragStop");
        EXPECT_FALSE(box.Draggable());
        EXPECT_EQ(popupButton(editor, "FrameDrag", "DragStop").text(), "Enable Drag");
        clickButton(editor, "cmdDragControl");
        clickButton(editor, "DragLink");
        EXPECT_EQ(popupButton(editor, "FrameDrag", "DragLink").text(), "Link To Field");
        const QString linked = box.text();
        clickValue(editor, "price", 0);
        EXPECT_EQ(box.text(), linked);  // unlinked: clicks leave it alone
        box.setText("pasted");
        clickValue(editor, "name", 0);
        clickButton(editor, "cmdPaste");
        clickButton(editor, "PasteDrag");
        EXPECT_EQ(valueShown(editor, "name"), "pasted");

        // another record picked in the selection grid: its rows, and the box shows the row it
        // was last linked to (the id's), even while unlinked
        DataGrid& records = editor.controls().SelectionGrid();
        QTest::mouseClick(records.viewport(), Qt::LeftButton, {},
                          records.visualRect(records.model()->index(2, 0)).center());
        EXPECT_EQ(valueShown(editor, "name"), "plum");
        EXPECT_EQ(box.text(), "3");
        EXPECT_EQ(statement(editor), "UPDATE rec_items SET ? WHERE ?");

        setTwipGeometry(box, {300, 300, 2000, 900});
        clickButton(editor, "cmdDragControl");
        clickButton(editor, "DragBack");
        EXPECT_EQ(twipGeometry(box), home);

        WhenShown help("DlgDragHelp", [](QWidget& dialog) {
            EXPECT_EQ(pixelsToTwips(dialog.height()), 4785 + 960);
            EXPECT_EQ(findWidget<QPlainTextEdit>(dialog, "Text1").toPlainText().replace('\n', "\r\n"),
                      DlgDragHelp::HelpText());
            clickButton(dialog, "OKButton");
        });
        clickButton(editor, "cmdDragControl");
        clickButton(editor, "DragHelp");
        EXPECT_TRUE(help.fired());
        EXPECT_TRUE(findWidget<QFrame>(editor, "FrameDrag").isHidden());
    }));
}

// The field grid takes the height of its rows and the window follows it: three rows make a
// grid of 3 x 240 + 90 twips and a window 3375 - 810 twips lower than its design. With
// TARNWICK_GRAB_DIR set the windows are saved there as pictures for review.
TEST_F(RecordEditorTest, WindowFitsItsFieldRows) {
    useSqlite({"CREATE TABLE small (id integer primary key, name varchar(20), note varchar(20))",
               "INSERT INTO small VALUES (1, 'one', 'first')"});
    showInMain("select * from small");
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        EXPECT_EQ(twipGeometry(editor.controls().Fg1()).height, 810);
        EXPECT_EQ(pixelsToTwips(editor.height()), 8310 + 810 - 3375);
        EXPECT_EQ(twipGeometry(editor.controls().Frame4()).top, 5670 + 810 - 3375);
        look(editor, "editor-smallest");
        clickButton(editor, "cmdDragControl");
        // the pop-up frame lies over the panel as a menu does: what it covers is all that is hidden
        for (const std::string& fault : LookAtWindow(editor, "editor-drag-frame"))
            EXPECT_NE(fault.find("lies under FrameDrag"), std::string::npos) << fault;
        clickButton(editor, "DragQuit");
    }));
    showInMain("select * from rec_items_nokey");
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        EXPECT_EQ(twipGeometry(editor.controls().Fg1()).height, 6 * 240 + 90);
        look(editor, "editor-keyless");
        clickButton(editor.controls().Frame3(), "cmdDoKey");
        look(editor, "editor-chooser");
        WhenShown confirmation("DlgConfirm", [&](QWidget& dialog) {
            look(dialog, "confirm");
            clickButton(dialog, "CancelButton");
        });
        editor.controls().Text1().setPlainText("DELETE FROM rec_items_nokey WHERE id=1");
        clickButton(editor, "cmdExecute");
        WhenShown help("DlgDragHelp", [&](QWidget& dialog) {
            look(dialog, "drag-help");
            clickButton(dialog, "OKButton");
        });
        clickButton(editor, "cmdDragControl");
        clickButton(editor, "DragHelp");
    }));
    std::string columns = "id integer primary key";
    for (int i = 1; i < 60; ++i) columns += ", c" + std::to_string(i) + " varchar(10)";
    execute("CREATE TABLE wide (" + columns + ")");
    execute("INSERT INTO wide (id, c1) VALUES (1, 'x')");
    showInMain("select * from wide");
    ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
        // more rows than the screen holds: the grid keeps 95 % of the screen and scrolls
        EXPECT_LT(editor.height(), editor.screen()->geometry().height());
        EXPECT_EQ(editor.controls().Fg1().rowCount(), 60);
        look(editor, "editor-largest");
    }));
}

// The row chooser tells rows apart by their keys: moments that differ only in their time or
// their fraction of a second show whole, each as the result grid shows it, in a column the font
// needs for it; a key too long for the chooser's width shows whole in its tooltip.
TEST_F(RecordEditorTest, TheRowChooserShowsEachKeyWholeAndATooLongOneInItsTooltip) {
    const std::string longCode = "order-" + std::string(90, 'x') + "-line-17";
    useSqlite({"CREATE TABLE rec_moments (at timestamp primary key, note varchar(20))",
               "INSERT INTO rec_moments VALUES ('1999-12-31 23:59:59.5', 'a'), ('2024-03-01 10:00:00', 'b'), "
               "('2024-03-01 10:00:00.123456', 'c'), ('2024-03-01 18:30:00', 'd')",
               "CREATE TABLE rec_codes (code varchar(200) primary key, note varchar(20))",
               "INSERT INTO rec_codes VALUES ('" + longCode + "', 'x'), ('short', 'y')"});
    const struct {
        const char* table;
        bool longKeyCut;  // the longest key is wider than the chooser
    } cases[] = {{"rec_moments", false}, {"rec_codes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        showInMain(std::string("select * from ") + c.table + " order by 1");
        QStringList resultKeys;
        for (int row = 0; row < main->DataGridQuery().model()->rowCount(); ++row)
            resultKeys << main->DataGridQuery().model()->index(row, 0).data().toString();
        ASSERT_TRUE(editFromMain([&](DlgZiRaDuviza& editor) {
            DataGrid& chooser = editor.controls().SelectionGrid();
            ASSERT_EQ(shownColumns(chooser), QStringList{chooser.model()->headerData(0, Qt::Horizontal).toString()});
            QStringList chooserKeys;
            for (int row = 0; row < chooser.model()->rowCount(); ++row) {
                const QModelIndex cell = chooser.model()->index(row, 0);
                const QString key = cell.data().toString();
                chooserKeys << key;
                const bool wider = chooser.fontMetrics().horizontalAdvance(key) > chooser.columnWidth(0);
                EXPECT_EQ(chooser.isCellTextCut(cell), wider) << key.toStdString();
                if (key.size() < 40) {
                    EXPECT_FALSE(wider) << key.toStdString() << " in " << chooser.columnWidth(0) << " pixels";
                    continue;
                }
                EXPECT_EQ(wider, c.longKeyCut);
                // the pointer rests on the cut key: its tooltip holds the whole text
                chooser.scrollTo(cell);
                const QPoint at = chooser.visualRect(cell).center();
                QHelpEvent hover(QEvent::ToolTip, at, chooser.viewport()->mapToGlobal(at));
                QApplication::sendEvent(chooser.viewport(), &hover);
                EXPECT_EQ(QToolTip::text().toStdString(), longCode);
                QToolTip::hideText();
            }
            EXPECT_EQ(chooserKeys, resultKeys);
            EXPECT_EQ(QSet<QString>(chooserKeys.begin(), chooserKeys.end()).size(), chooserKeys.size());
            look(editor, std::string("editor-chooser-") + c.table);
        }));
    }
}

// The record editor's deletes leave the window's record count at the rows its grid shows, in
// the main window as in a database window.
TEST_F(RecordEditorTest, TheRecordCountFollowsTheRowsLeftAfterDeletes) {
    useSqlite();
    const std::string select = "select * from rec_items order by id";
    for (const bool inMain : {true, false}) {
        SCOPED_TRACE(inMain ? "main window" : "database window");
        execute("DELETE FROM rec_items");
        for (int id = 1; id <= 7; ++id)
            execute("INSERT INTO rec_items (id, name) VALUES (" + std::to_string(id) + ", 'n" + std::to_string(id) +
                    "')");
        if (inMain)
            showInMain(select);
        else
            showInDatabaseWindow(select);
        QLabel& count = inMain ? main->StatusPanel("RowCount") : databaseWindow->StatusPanel("RowCount");
        DataGrid& grid = inMain ? main->DataGridQuery() : databaseWindow->DataGridQuery();
        EXPECT_EQ(count.text(), "Record Count: 7");
        const auto deleteFour = [&](DlgZiRaDuviza& editor) {
            editor.controls().Option2().click();
            for (int i = 0; i < 4; ++i) {
                execute(editor);
                EXPECT_EQ(panel(editor, 1), "1 rows affected");
            }
        };
        ASSERT_TRUE(inMain ? editFromMain(deleteFour) : editFrom(*databaseWindow, deleteFour));
        QApplication::processEvents();
        EXPECT_EQ(grid.model()->rowCount(), 3);
        EXPECT_EQ(count.text(), "Record Count: 3");
    }
}

}  // namespace
}  // namespace tarnwick::testing
