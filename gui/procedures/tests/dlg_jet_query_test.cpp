// The "Query Objects" window over a database window's desktop database, opened from the
// window's menu: the list, a chosen query's details, Add, Delete, Update and Execute, and the
// lower strip's Open and Do SQL Read.

#include "procedures/dlg_jet_query.h"

#include "procedures/dlg_jet_query_def.h"

#include "core/catalogues/tests/jet_fixture.h"
#include "jet_window_fixture.h"

#include "common/testing/widget_finder.h"
#include "common/testing/window_look.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>

namespace tarnwick {
namespace {

// Each test hands its steps to withQueryObjects and works the dialog there by clicks and keys. A
// message or question is announced on ui before the click that raises it, and ui->verify() closes
// the test.
class DlgJetQueryTest : public testing::JetWindowFixture {
protected:
    ProgramEntries programEntries() const override {
        ProgramEntries entries;
        // Lets the window's menu entry reach the real dialog, which withQueryObjects relies on.
        entries.DlgJetQuery = ShowJetQueryObjects;
        return entries;
    }

    // Opens the window from the database window's menu; the action works in it and the
    // window is closed after it.
    void withQueryObjects(const std::function<void(DlgJetQuery&)>& action) {
        // The watcher has to exist before the menu action is triggered, because the dialog shows,
        // is worked on and is closed by CmdExit while trigger() is still running.
        testing::WhenShown shown("DlgJetQuery", [&](QWidget& widget) {
            auto& dialog = static_cast<DlgJetQuery&>(widget);
            action(dialog);
            testing::findWidget<QPushButton>(dialog, "CmdExit").click();
        });
        testing::findWidget<QAction>(*window, "mnuJetQuery").trigger();
        // Without this check a dialog that never showed would skip every expectation inside the
        // action, and the test would pass without having tested anything.
        ASSERT_TRUE(shown.fired());
    }

    static std::vector<std::string> entries(const QComboBox& box) {
        std::vector<std::string> names;
        for (int i = 0; i < box.count(); ++i) names.push_back(box.itemText(i).toStdString());
        return names;
    }
    static void choose(DlgJetQuery& dialog, const char* name) {
        QComboBox& box = dialog.QueryList();
        const int at = box.findText(name);
        // findText gives -1 for a name that is not in the list. The assertion leaves only this
        // helper, so the calling test goes on and its later checks run against the entry chosen
        // before.
        ASSERT_GE(at, 0) << name;
        box.setCurrentIndex(at);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is sent by
        // hand. It also goes out when the index does not change, which is how a test chooses the
        // same query again to reload its details.
        emit box.activated(at);
    }
    static void click(DlgJetQuery& dialog, const char* button) {
        testing::findWidget<QPushButton>(dialog, button).click();
    }
    static std::vector<std::string> header(const DataGrid& grid) {
        std::vector<std::string> names;
        // A grid without a data source gives an empty list here rather than failing.
        if (!grid.dataSource()) return names;
        for (std::size_t i = 0; i < grid.dataSource()->fields().count(); ++i)
            names.push_back(grid.dataSource()->fields()[i].name());
        return names;
    }
    // Gives -1 for a grid with no data source and 0 for a source without rows. The tests need the
    // difference: a query without parameters gives 0, a failed read gives -1.
    static std::int64_t rowsOf(const DataGrid& grid) {
        return grid.dataSource() ? grid.dataSource()->recordCount() : -1;
    }

    // The parameter grid's columns are Name, Value, Direction and Type, so the value is column 1.
    static constexpr int kValueColumn = 1;
    enum class EditStart { Click, DoubleClick, F2, Typing };

    // Edits the cell as the user does (a click, a double click, F2 or a key typed on the cell
    // once it is chosen), types the text and presses Enter. On a cell that cannot be edited the
    // keys go nowhere.
    static void typeIntoCell(DataGrid& grid, int row, int column, EditStart start, const QString& text) {
        grid.window()->activateWindow();
        grid.setFocus();
        // visualRect answers in the viewport's coordinates, so the mouse events below go to the
        // viewport and not to the grid itself.
        const QPoint cell = grid.visualRect(grid.model()->index(row, column)).center();
        if (start == EditStart::DoubleClick) {
            QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
        } else {
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
            // The click may already have opened the editor. Escape closes it, so that F2 and
            // Typing start from a cell that is merely chosen; for Click the editor is left as the
            // click made it.
            if (start != EditStart::Click) QTest::keyClick(&keyTarget(grid), Qt::Key_Escape);
            if (start == EditStart::F2) QTest::keyClick(&keyTarget(grid), Qt::Key_F2);
        }
        // The target is looked up again for every character, since the first one can open the
        // editor. With Typing and "zz" the first z goes to the grid and the second to the editor
        // that it opened.
        for (const QChar key : text) QTest::keyClicks(&keyTarget(grid), QString(key));
        QTest::keyClick(&keyTarget(grid), Qt::Key_Return);
        QCoreApplication::processEvents();  // the editor hands its text over once the loop runs
    }
    // Where the keyboard's keys go: the cell's editor while one is open, else the grid.
    static QWidget& keyTarget(DataGrid& grid) {
        // An editor that was closed can remain a child of the viewport until the event loop
        // deletes it, so only a visible one counts as open.
        for (QLineEdit* editor : grid.viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible()) return *editor;
        return grid;
    }
    static QString cellText(const DataGrid& grid, int row, int column) {
        return grid.model()->index(row, column).data().toString();
    }
};

TEST_F(DlgJetQueryTest, OpensWithTheSortedListAndShowsAChosenQuery) {
    withQueryObjects([&](DlgJetQuery& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Query Objects");
        EXPECT_EQ(entries(dialog.QueryList()), (std::vector<std::string>{"All stock", "At least", "Echo", "Restock"}));
        // Nothing is chosen at opening, so the box, the SQL text and the grids all start empty
        // until an entry is activated.
        EXPECT_EQ(dialog.QueryList().currentIndex(), -1);
        EXPECT_EQ(dialog.QueryList().currentText(), "");
        EXPECT_EQ(dialog.TextSQL().toPlainText(), "");
        EXPECT_EQ(dialog.ColumnGrid().dataSource(), nullptr);
        EXPECT_EQ(dialog.Dg1Label().text(), "Fields");
        EXPECT_EQ(dialog.Dg2Label().text(), "Params");
        EXPECT_TRUE(dialog.Text3().text().isEmpty());

        choose(dialog, "At least");
        EXPECT_TRUE(dialog.TextSQL().toPlainText().startsWith("PARAMETERS [minqty] Text;"));
        EXPECT_EQ(dialog.TextQueryType().text(), "Select");
        EXPECT_EQ(rowsOf(dialog.ColumnGrid()), 1);  // the one field, item
        EXPECT_EQ(header(dialog.ParameterGrid()), (std::vector<std::string>{"Name", "Value", "Direction", "Type"}));
        EXPECT_EQ(rowsOf(dialog.ParameterGrid()), 1);

        choose(dialog, "All stock");
        EXPECT_EQ(rowsOf(dialog.ParameterGrid()), 0);  // an empty copy

        // The Read button stands for the whole lower strip. A top edge beyond the dialog's height
        // means that the strip is out of sight at the opening size; the look at the window is
        // repeated after the height alone is changed.
        QWidget* strip = &testing::findWidget<QPushButton>(dialog, "Read");
        EXPECT_GT(strip->geometry().top(), dialog.height());  // below the first area
        EXPECT_EQ(testing::LookAtWindow(dialog, "query-objects"), std::vector<std::string>{});
        EXPECT_EQ(dialog.minimumSize(), dialog.size());  // smaller, it would hide its buttons
        dialog.resize(dialog.width(), 560);
        EXPECT_EQ(testing::LookAtWindow(dialog, "query-objects-tall"), std::vector<std::string>{});
    });
    ui->verify();
}

TEST_F(DlgJetQueryTest, AddDeleteAndUpdateWorkOnTheNameInTheBox) {
    withQueryObjects([&](DlgJetQuery& dialog) {
        choose(dialog, "At least");
        const QString stored = dialog.TextSQL().toPlainText();
        // Differs from the stored SQL on purpose: the New Query dialog must start with this text,
        // and choosing the entry again after the add must replace it with the stored one.
        dialog.TextSQL().setPlainText("SELECT qty FROM stock");

        // Cancel and the close box add nothing and show nothing
        for (const bool closeBox : {false, true}) {
            // The watcher lives for one round only, so each click on AddQ has its own, and fired()
            // tells whether this round's dialog came up.
            testing::WhenShown cancel("DlgJetQueryDef", [&](QWidget& widget) {
                auto& definition = static_cast<DlgJetQueryDef&>(widget);
                definition.QueryName().setText("Never");
                if (closeBox)
                    definition.close();
                else
                    definition.CancelButton().click();
            });
            click(dialog, "AddQ");
            EXPECT_TRUE(cancel.fired());
        }
        // Still the four queries of the start, so neither way of leaving the dialog stored
        // "Never".
        EXPECT_EQ(dialog.QueryList().count(), 4);

        ui->expectMessage("Query Quantities is added");
        testing::WhenShown add("DlgJetQueryDef", [&](QWidget& widget) {
            auto& definition = static_cast<DlgJetQueryDef&>(widget);
            EXPECT_EQ(definition.windowTitle(), "New Query");
            EXPECT_EQ(definition.TextSQL().toPlainText(), "SELECT qty FROM stock");
            EXPECT_EQ(definition.QueryName().text(), "");
            definition.QueryName().setText("Quantities");
            EXPECT_EQ(testing::LookAtWindow(definition, "new-query"), std::vector<std::string>{});
            definition.OKButton().click();
        });
        click(dialog, "AddQ");
        EXPECT_TRUE(add.fired());
        // The list is filled again in sorted order, which puts Quantities between Echo and Restock
        // and not at the end.
        EXPECT_EQ(entries(dialog.QueryList()),
                  (std::vector<std::string>{"All stock", "At least", "Echo", "Quantities", "Restock"}));
        EXPECT_EQ(dialog.QueryList().currentText(), "At least");  // the earlier entry, chosen again
        EXPECT_EQ(dialog.TextSQL().toPlainText(), stored);

        ui->expectMessage("Query At least is deleted");
        click(dialog, "DelQ");
        EXPECT_EQ(dialog.QueryList().currentIndex(), -1);
        EXPECT_EQ(dialog.QueryList().findText("At least"), -1);
        EXPECT_EQ(dialog.TextSQL().toPlainText(), stored);  // the old details stay

        ui->expectMessage("Query All stock is updated");
        // No entry is chosen after the delete (index -1), so the update can only go by the text
        // typed into the box.
        dialog.QueryList().setEditText("All stock");
        dialog.TextSQL().setPlainText("SELECT item FROM stock WHERE qty > 2");
        click(dialog, "UpQ");
        std::string msg;
        // Read back through the database window's own connection, which shows that the update
        // reached the stored query and not just the dialog's text box.
        EXPECT_EQ(window->Jdb()->GetQuerySQL("All stock", msg), "SELECT item FROM stock WHERE qty > 2");

        // A name without a query is answered by a message, and the delete does nothing else that
        // the test expects.
        ui->expectMessage("Cannot find Query Nothing");
        dialog.QueryList().setEditText("Nothing");
        click(dialog, "DelQ");
    });
    ui->verify();
}

TEST_F(DlgJetQueryTest, ExecuteAsksForValuesAndShowsRowsOrTheCount) {
    withQueryObjects([&](DlgJetQuery& dialog) {
        choose(dialog, "At least");
        DataGrid& parameters = dialog.ParameterGrid();

        ui->expectMessage("Please enter value for minqty");
        // Blanks alone count as no value: the run is refused with the message, and the label stays
        // "Fields" because no rows came.
        typeIntoCell(parameters, 0, kValueColumn, EditStart::DoubleClick, "   ");
        click(dialog, "ExeQ");
        EXPECT_EQ(dialog.Dg1Label().text(), "Fields");

        typeIntoCell(parameters, 0, kValueColumn, EditStart::DoubleClick, " 3 ");  // handed over without its blanks
        click(dialog, "ExeQ");
        EXPECT_EQ(dialog.Dg1Label().text(), "Result Recordset");
        // With minqty 3, two of the three stock rows qualify.
        EXPECT_EQ(rowsOf(dialog.ColumnGrid()), 2);
        EXPECT_EQ(cellText(parameters, 0, kValueColumn), " 3 ");  // the grid keeps what was typed

        // Restock changes rows and returns none, so its outcome is a count in a message and the
        // label never turns to "Result Recordset".
        ui->expectMessage("3 rows affected");
        choose(dialog, "Restock");
        EXPECT_EQ(dialog.Dg1Label().text(), "Fields");
        click(dialog, "ExeQ");
        EXPECT_EQ(dialog.Dg1Label().text(), "Fields");

        // output values come before the rows
        choose(dialog, "Echo");
        // Rows 0, 1 and 4 are the parameters that take a value (whole, part and only). The rows
        // between them, note and ret, are output only and are left alone.
        const std::pair<int, const char*> values[] = {{0, "5"}, {1, "-2.5"}, {4, "1"}};
        for (const auto& [row, text] : values) typeIntoCell(parameters, row, kValueColumn, EditStart::Click, text);
        // "whole:  5" has two blanks: one follows the colon, the other is the leading blank that
        // Str gives a number that is not negative. "-2.5" has its sign in that place, and note and
        // ret have nothing to show.
        ui->expectMessage("whole:  5\r\npart: -2.5\r\nnote: \r\nret: ");
        click(dialog, "ExeQ");
        EXPECT_EQ(dialog.Dg1Label().text(), "Result Recordset");
    });
    // Read after the dialog is closed, so Restock's change has to have been kept in the database.
    EXPECT_EQ(qtyOf("cup"), 2);
    ui->verify();
}

// However the user starts editing the value cell, the value typed runs the query; the names,
// directions and types and the Fields grid cannot be typed into.
TEST_F(DlgJetQueryTest, AValueTypedIntoTheParamsGridRunsTheQueryWithIt) {
    withQueryObjects([&](DlgJetQuery& dialog) {
        choose(dialog, "At least");
        DataGrid& parameters = dialog.ParameterGrid();
        // Each value gives a different number of rows (2, 1, 3 and 0), so a run that used the
        // value of the round before would show the wrong count.
        const struct {
            EditStart start;
            const char* value;
            std::int64_t rows;
        } cases[] = {{EditStart::Click, "3", 2},
                     {EditStart::DoubleClick, "5", 1},
                     {EditStart::F2, "1", 3},
                     {EditStart::Typing, "6", 0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.value);
            typeIntoCell(parameters, 0, kValueColumn, c.start, c.value);
            EXPECT_EQ(cellText(parameters, 0, kValueColumn), c.value);
            click(dialog, "ExeQ");
            EXPECT_EQ(dialog.Dg1Label().text(), "Result Recordset");
            EXPECT_EQ(rowsOf(dialog.ColumnGrid()), c.rows);
            choose(dialog, "At least");  // the value set last comes back with the query's parameters
            EXPECT_EQ(cellText(parameters, 0, kValueColumn), c.value);
        }

        // All columns but Value, that is Name, Direction and Type. Two ways of starting an edit
        // are tried on each, and the text has to be the same afterwards.
        for (const int column : {0, 2, 3}) {
            SCOPED_TRACE(column);
            const QString before = cellText(parameters, 0, column);
            typeIntoCell(parameters, 0, column, EditStart::DoubleClick, "zz");
            typeIntoCell(parameters, 0, column, EditStart::F2, "zz");
            EXPECT_EQ(cellText(parameters, 0, column), before);
        }
        choose(dialog, "All stock");
        typeIntoCell(dialog.ColumnGrid(), 0, 0, EditStart::DoubleClick, "zz");
        EXPECT_EQ(cellText(dialog.ColumnGrid(), 0, 0), "item");
        // Looks for editors of any state, hidden ones too, so an editor that opened and closed
        // again without a change might still be noticed.
        EXPECT_TRUE(dialog.ColumnGrid().viewport()->findChildren<QLineEdit*>().isEmpty());  // no editor opened
    });
    ui->verify();
}

// A make-table query reports the rows it made; run again, it asks before it replaces its table,
// and No leaves the table as it was.
TEST_F(DlgJetQueryTest, AMakeTableQueryRunTwiceAsksBeforeItReplacesItsTable) {
    std::string msg;
    // Stored before the dialog opens, so that the list already holds Keep when it is filled.
    ASSERT_TRUE(window->Jdb()->AddQuery("Keep", "SELECT item, qty INTO kept FROM stock WHERE qty >= 3", msg)) << msg;
    withQueryObjects([&](DlgJetQuery& dialog) {
        choose(dialog, "Keep");
        EXPECT_EQ(dialog.TextQueryType().text(), "MakeTable");
        ui->expectMessage("2 rows affected");
        click(dialog, "ExeQ");
        // Verified after each run and not just at the end, so that a message missing from one step
        // is not mixed up with those of the next.
        ui->verify();

        // Now all three rows satisfy qty >= 3, where only two did at the first run. The number of
        // rows in kept therefore tells whether the table was made anew: 2 means the old one, 3 the
        // new one.
        window->Jdb()->database()->execute("UPDATE stock SET qty = 9");
        const std::string question =
            "The existing table 'kept' will be deleted before you run the query.\r\n"
            "Do you want to continue?";
        // Only the question is announced here. After No there must be no "rows affected" message.
        ui->expectQuestion(question, ui::Answer::No);
        click(dialog, "ExeQ");
        ui->verify();
        EXPECT_EQ(testing::rowTexts(*window->Jdb()->SQLRead("SELECT count(*) FROM kept", msg)),
                  std::vector<std::string>{"2"});

        // The question comes first and the count follows once the table has been replaced.
        ui->expectQuestion(question, ui::Answer::Yes).expectMessage("3 rows affected");
        click(dialog, "ExeQ");
        ui->verify();
        EXPECT_EQ(testing::rowTexts(*window->Jdb()->SQLRead("SELECT count(*) FROM kept", msg)),
                  std::vector<std::string>{"3"});
    });
    ui->verify();
}

// A value that is not of its parameter's type: the message names the parameter and nothing runs.
TEST_F(DlgJetQueryTest, AValueOfTheWrongTypeNamesItsParameterAndRunsNothing) {
    std::string msg;
    // A Long parameter whose name contains a blank, so the message has to give the whole name
    // between its quotes.
    ASSERT_TRUE(window->Jdb()->AddQuery("Set qty", "PARAMETERS [new qty] Long; UPDATE stock SET qty = [new qty]", msg));
    withQueryObjects([&](DlgJetQuery& dialog) {
        choose(dialog, "Set qty");
        typeIntoCell(dialog.ParameterGrid(), 0, kValueColumn, EditStart::DoubleClick, "many");
        ui->expectMessage("Data type mismatch in parameter 'new qty'.");
        click(dialog, "ExeQ");
    });
    // The update would have set every row, so tea still having 3 shows that the statement did not
    // run.
    EXPECT_EQ(qtyOf("tea"), 3);
    ui->verify();
}

// A run refused or failed after one that showed rows: its message stands over an empty grid,
// nothing of the run before reading as its outcome.
TEST_F(DlgJetQueryTest, ARefusedOrFailedRunLeavesNoRowsOfTheRunBefore) {
    withQueryObjects([&](DlgJetQuery& dialog) {
        // Each case pairs a run that shows rows with one that is refused or fails. The lambdas
        // work on the same open dialog, so the second case starts from what the first left behind.
        const struct {
            const char* what;
            std::function<void()> rowsRun;  // shows rows
            std::function<void()> badRun;   // refused or failing, with the message below
            const char* message;
        } cases[] = {
            {"a value left out",
             [&] {
                 choose(dialog, "At least");
                 typeIntoCell(dialog.ParameterGrid(), 0, kValueColumn, EditStart::DoubleClick, "3");
                 click(dialog, "ExeQ");
             },
             [&] {
                 typeIntoCell(dialog.ParameterGrid(), 0, kValueColumn, EditStart::DoubleClick, "   ");
                 click(dialog, "ExeQ");
             },
             "Please enter value for minqty"},
            {"a statement read that fails",
             [&] {
                 dialog.TextSQL().setPlainText("SELECT item FROM stock");
                 click(dialog, "Read");
             },
             [&] {
                 dialog.TextSQL().setPlainText("SELECT item FROM no_such_table");
                 click(dialog, "Read");
             },
             "no_such_table"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            c.rowsRun();
            // An empty grid after the bad run proves nothing unless it held rows before. On
            // failure only the lambda is left, so the helper still closes the dialog.
            ASSERT_GT(rowsOf(dialog.ColumnGrid()), 0);
            // Announced after the good run and before the bad one, since only the bad run may
            // raise a message.
            ui->expectMessageContaining(c.message);
            c.badRun();
            ui->verify();
            // Not 0 but -1: the data source itself is gone. The next line checks that the view has
            // let go of its rows too.
            EXPECT_EQ(rowsOf(dialog.ColumnGrid()), -1);
            EXPECT_EQ(dialog.ColumnGrid().model()->rowCount(), 0);
            EXPECT_EQ(testing::LookAtWindow(dialog, "query-objects-after-a-failed-run"), std::vector<std::string>{});
        }
    });
    ui->verify();
}

TEST_F(DlgJetQueryTest, TheLowerStripReadsStatementsAndOpensOnlyTheOpenFile) {
    // A real database with a table of its own, so the refusal below is not due to a missing or
    // broken file.
    const std::string other = makeSqliteFile("other.db", {"CREATE TABLE t (a)"});
    withQueryObjects([&](DlgJetQuery& dialog) {
        dialog.TextSQL().setPlainText("SELECT item FROM stock");
        click(dialog, "Read");
        // Read labels its rows "Result", while ExeQ writes "Result Recordset".
        EXPECT_EQ(dialog.Dg1Label().text(), "Result");
        EXPECT_EQ(rowsOf(dialog.ColumnGrid()), 3);

        ui->expectMessageContaining("syntax error");
        dialog.TextSQL().setPlainText("SELEC item FROM stock");
        click(dialog, "Read");
        EXPECT_EQ(rowsOf(dialog.ColumnGrid()), -1) << "no rows of the read before stay under the failure";

        // The message is expected to name the file the window has open, not the one typed into the
        // box.
        ui->expectMessageContaining(window->Jdb()->DbName());
        dialog.Text3().setText(QString::fromStdString(other));
        click(dialog, "Command1");
        EXPECT_EQ(dialog.QueryList().count(), 4);

        dialog.Text3().setText(QString::fromStdString(window->Jdb()->DbName()));
        click(dialog, "Command1");
        // Opening the file that is already open adds its four names to those in the list; sorting
        // puts equal names side by side, giving eight entries.
        EXPECT_EQ(entries(dialog.QueryList()),
                  (std::vector<std::string>{"All stock", "All stock", "At least", "At least", "Echo", "Echo", "Restock",
                                            "Restock"}));
    });
    // Neither the Open button nor leaving the dialog may close the connection, which belongs to
    // the database window.
    EXPECT_TRUE(window->Jdb()->ConnectionOk());
    ui->verify();
}

}  // namespace
}  // namespace tarnwick
