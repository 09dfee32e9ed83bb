// The column editor driven through its widgets on SQLite aliases: key marks, moves in click
// order, reordering, a list longer than the old fixed record, binding, and Apply into each kind
// of host.

#include "job_windows_fixture.h"

#include "main/dlg_new_table.h"
#include "main/main_commands.h"

#include "jobs/dlg_check_key.h"
#include "jobs/job_entries.h"

#include "common/framework/form_conventions.h"
#include "common/framework/my_msg_box.h"
#include "common/testing/when_shown.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// Entry positions run from 0 to 299, and column Cn stands at position n until something is moved.
constexpr int kWideColumns = 300;

// C0 is the key and the loop adds C1 to C299 as text, which makes 300 columns in all.
std::string wideTable() {
    std::string statement = "CREATE TABLE W (C0 INTEGER PRIMARY KEY";
    for (int column = 1; column < kWideColumns; ++column) statement += ", C" + std::to_string(column) + " TEXT";
    return statement + ")";
}

// A window of any kind with the boxes the editor writes into.
class TestHost : public QWidget, public ColumnEditorHost {
public:
    // All four boxes are created whatever the kind, so a test can read any of them by name. The
    // check box starts ticked so that leaving the editor can be seen to untick it.
    explicit TestHost(Kind kind) : kind_(kind) {
        for (const char* name : {"TxtFkTable", "TxtPkTable", "TableTxt", "KFieldTxt"})
            addControl<QLineEdit>(*this, name);
        editorOn_ = &addControl<QCheckBox>(*this, "EditorOn");
        editorOn_->setChecked(true);
    }
    Kind hostKind() const override { return kind_; }
    QWidget& hostWindow() override { return *this; }
    QCheckBox& EditorOn() override { return *editorOn_; }
    std::string box(const char* name) const { return findWidget<QLineEdit>(*this, name).text().toStdString(); }

private:
    Kind kind_;
    QCheckBox* editorOn_;
};

// Puts a fresh alias A with the small table T and the wide table W before each test, and holds the
// helpers that drive the editor by widget name.
class ColumnEditorTest : public JobWindowsFixture {
protected:
    void SetUp() override {
        JobWindowsFixture::SetUp();
        engine->AddDbAlias("A", makeSqliteFile("a.db", {"CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT, CITY TEXT)",
                                                        wideTable()}));
    }

    // Binds the shared default instance straight to the given host, without going through a tick
    // of that host's box. Binding comes before showing, so the editor appears with the host's
    // layout.
    DlgColEdit2& editorOn(ColumnEditorHost& host) {
        DlgColEdit2& editor = context->defaultInstance<DlgColEdit2>();
        editor.InitForm(host);
        editor.show();
        return editor;
    }

    // The alias must be picked first: a table picked without one brings up "Database Alias name is
    // missing".
    static void chooseTable(DlgColEdit2& editor, const QString& alias, const QString& table) {
        pick(findWidget<QComboBox>(editor, "AliasNameCmb"), alias);
        pick(findWidget<QComboBox>(editor, "TableNameCmb"), table);
    }

    static void press(QWidget& window, const char* name) {
        QTest::mouseClick(&findWidget<QPushButton>(window, name), Qt::LeftButton);
    }
    static void choose(DlgColEdit2& editor, const char* option) { findWidget<QRadioButton>(editor, option).click(); }
};

TEST_F(ColumnEditorTest, ColumnsMoveInClickOrderAndApplyWritesTheTargetTable) {
    DlgDataTrans& window = openEditor();
    DlgColEdit2& editor = columnEditor();
    ASSERT_EQ(editor.host(), &window);
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.windowTitle(), "Editing Tool for Table/Column Selection");
    chooseTable(editor, "A", "T");
    // The star marks the primary key column and is part of the entry's text.
    EXPECT_EQ(listItems(editor.LstRemoved()), QStringList({"*ID", "NAME", "CITY"}));
    EXPECT_FALSE(findWidget<QPushButton>(editor, "CmdPkStart").isEnabled());

    // The last entry is clicked before the first, so CITY must land ahead of *ID although the
    // table has them the other way round.
    clickEntry(editor.LstRemoved(), 2);
    clickEntry(editor.LstRemoved(), 0, Qt::ControlModifier);
    press(editor, "sAdd");
    EXPECT_EQ(listItems(editor.LstSelected()), QStringList({"CITY", "*ID"}));
    EXPECT_EQ(listItems(editor.LstRemoved()), QStringList({"NAME"}));
    EXPECT_EQ(editor.clickOrder(editor.LstRemoved()).lastIndex, 0);

    // Option2 stands for the target here, so only TxtDtable is filled and the source box must stay
    // empty.
    choose(editor, "Option2");
    press(editor, "CmdApply");
    EXPECT_EQ(findWidget<QLineEdit>(window, "TxtDtable").text(), "[A].T(CITY, *ID)");
    EXPECT_EQ(findWidget<QLineEdit>(window, "TxtStable").text(), "");
}

// Follows the numbers that clicks give to entries, from the start of reordering to the sorted
// result.
TEST_F(ColumnEditorTest, ReorderingTakesTheClickOrderAndNeverReusesANumber) {
    openEditor();
    DlgColEdit2& editor = columnEditor();
    chooseTable(editor, "A", "T");
    press(editor, "sAddAll");
    ASSERT_EQ(listItems(editor.LstSelected()), QStringList({"*ID", "NAME", "CITY"}));
    press(editor, "CmdReorderStart");
    // "00" means that an entry has no number yet.
    EXPECT_EQ(listItems(editor.LstSelected()), QStringList({"00 *ID", "00 NAME", "00 CITY"}));
    EXPECT_TRUE(findWidget<QPushButton>(editor, "CmdReorderDone").isVisible());

    clickEntry(editor.LstSelected(), 1);
    clickEntry(editor.LstSelected(), 2);
    EXPECT_EQ(listItems(editor.LstSelected()), QStringList({"00 *ID", "1  NAME", "2  CITY"}));
    clickEntry(editor.LstSelected(), 2);  // takes its number away
    EXPECT_EQ(listItems(editor.LstSelected()), QStringList({"00 *ID", "1  NAME", "00 CITY"}));
    // *ID and CITY are at "00" again, so Done has to refuse and leave the numbering going.
    ui->expectMessage("Reorder not completed, please continue");
    press(editor, "CmdReorderDone");
    // Number 2 was given to CITY and taken back, and it isn't handed out again: CITY now gets 3
    // and *ID gets 4. Sorting by 1, 3, 4 then yields NAME, CITY, *ID, with the numbers stripped
    // from the texts.
    clickEntry(editor.LstSelected(), 2);
    clickEntry(editor.LstSelected(), 0);
    EXPECT_EQ(listItems(editor.LstSelected()), QStringList({"4  *ID", "1  NAME", "3  CITY"}));
    press(editor, "CmdReorderDone");
    EXPECT_EQ(listItems(editor.LstSelected()), QStringList({"NAME", "CITY", "*ID"}));
    EXPECT_TRUE(findWidget<QPushButton>(editor, "CmdReorderStart").isVisible());
    EXPECT_FALSE(findWidget<QPushButton>(editor, "CmdReorderDone").isVisible());
}

// An editable QComboBox by default inserts typed text as a new item on Return, so this would fail
// if the lists kept that policy. The typed text itself may stay in the edit field.
TEST_F(ColumnEditorTest, ANameTypedIntoAListIsNotAddedToIt) {
    openEditor();
    DlgColEdit2& editor = columnEditor();
    chooseTable(editor, "A", "T");
    for (const char* name : {"AliasNameCmb", "TableNameCmb"}) {
        auto& list = findWidget<QComboBox>(editor, name);
        const QStringList before = comboItems(list);
        list.lineEdit()->clear();
        QTest::keyClicks(list.lineEdit(), "Nowhere");
        QTest::keyClick(list.lineEdit(), Qt::Key_Return);
        EXPECT_EQ(comboItems(list), before) << name;
        EXPECT_EQ(list.currentText(), "Nowhere") << name;
    }
}

TEST_F(ColumnEditorTest, ALongListClicksAndMovesWithoutClosingTheEditor) {
    openEditor();
    DlgColEdit2& editor = columnEditor();
    chooseTable(editor, "A", "W");
    ASSERT_EQ(editor.LstRemoved().count(), kWideColumns);
    EXPECT_EQ(editor.LstRemoved().item(0)->text(), "*C0");

    // Both positions are counted in the untouched list, so they are C299 and C260, and the click
    // order puts C299 first.
    clickEntry(editor.LstRemoved(), 299);
    clickEntry(editor.LstRemoved(), 260, Qt::ControlModifier);
    press(editor, "sAdd");
    EXPECT_EQ(listItems(editor.LstSelected()), QStringList({"C299", "C260"}));
    press(editor, "sAddAll");
    ASSERT_EQ(editor.LstSelected().count(), kWideColumns);
    // C299 and C260 lead the list, which shifts the columns after them by two, and the gap left by
    // C260 takes one back. Position 280 is therefore C279.
    clickEntry(editor.LstSelected(), 280);
    press(editor, "sRmv");
    EXPECT_EQ(listItems(editor.LstRemoved()), QStringList({"C279"}));  // C299, C260, *C0 ... lead the list
    EXPECT_TRUE(editor.isVisible());
    // Hiding and unloading are different things, so the instance is checked as well as its
    // visibility.
    EXPECT_NE(context->loadedInstance<DlgColEdit2>(), nullptr);
}

// Rebinding to the same host must not cost the user a selection, while a different host must not
// inherit one.
TEST_F(ColumnEditorTest, TheSameHostKeepsTheListsAndAnotherEmptiesThem) {
    DlgDataTrans& first = openEditor();
    DlgColEdit2& editor = columnEditor();
    chooseTable(editor, "A", "T");
    clickEntry(editor.LstRemoved(), 1);
    press(editor, "sAdd");

    // A second InitForm with the host already bound, which has to leave lists and chosen table
    // alone.
    editor.InitForm(first);
    EXPECT_EQ(listItems(editor.LstSelected()), QStringList({"NAME"}));
    EXPECT_EQ(findWidget<QComboBox>(editor, "TableNameCmb").currentText(), "T");

    // Opening another window moves the same editor instance over to it, so the reference taken
    // earlier is still the one to look at.
    DlgDataTrans& second = openEditor();
    EXPECT_EQ(editor.host(), &second);
    EXPECT_EQ(editor.LstSelected().count(), 0);
    EXPECT_EQ(editor.LstRemoved().count(), 0);
    EXPECT_EQ(findWidget<QComboBox>(editor, "TableNameCmb").count(), 0);
}

// Runs one editor instance through hosts of three kinds and checks which box Apply fills, which
// options show, and that Exit lets the host go.
TEST_F(ColumnEditorTest, EachKindOfHostGetsItsBoxes) {
    using Kind = ColumnEditorHost::Kind;
    struct Case {
        Kind kind;
        const char* option;  // none: neither chosen
        const char* box;
        std::string expected;  // "" for every box left empty
    };
    // The order matters. The third case follows one that chose Option2 and expects an empty box,
    // so binding to a new host must also clear the option.
    const Case cases[] = {
        {Kind::CheckMapping, "Option1", "TxtFkTable", "[A].T(*ID, NAME)"},
        {Kind::CheckMapping, "Option2", "TxtPkTable", "[A].T(*ID, NAME)"},
        {Kind::CheckMapping, nullptr, "TxtPkTable", ""},
        {Kind::CheckKey, nullptr, "TxtPkTable", "[A].T(*ID, NAME)"},
        {Kind::Validation, nullptr, "TableTxt", "[A].T"},
        {Kind::Validation, nullptr, "KFieldTxt", "ID, NAME"},  // the engine takes no key marks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // The host lives for one pass only, whereas the editor outlives it, so each pass starts
        // from emptied lists and must end with the editor released.
        TestHost host(c.kind);
        DlgColEdit2& editor = editorOn(host);
        chooseTable(editor, "A", "T");
        clickEntry(editor.LstRemoved(), 0);
        clickEntry(editor.LstRemoved(), 1, Qt::ControlModifier);
        press(editor, "sAdd");
        if (c.option) choose(editor, c.option);
        press(editor, "CmdApply");
        EXPECT_EQ(host.box(c.box), c.expected);
        // Only the mapping check has two tables to choose between; the other kinds have a single
        // destination and hide the options.
        const bool optionsShown = c.kind == Kind::CheckMapping;
        EXPECT_EQ(findWidget<QRadioButton>(editor, "Option1").isVisible(), optionsShown);
        if (optionsShown) {
            EXPECT_EQ(findWidget<QRadioButton>(editor, "Option1").text(), "FK Table");
        }
        // the validation cases come last: once one bound the editor, "Pk Start" stays hidden
        EXPECT_EQ(findWidget<QPushButton>(editor, "CmdPkStart").isVisible(), c.kind != Kind::Validation);
        press(editor, "CmdExit");
        EXPECT_FALSE(host.EditorOn().isChecked());
        EXPECT_FALSE(editor.isVisible());
        // The host is destroyed at the end of this pass, so a pointer kept by the editor would
        // dangle in the next one.
        EXPECT_EQ(editor.host(), nullptr);
    }
}

// Takes the obstacles in turn: no columns, then no target, then a query in the source's place that
// is replaced only after consent.
TEST_F(ColumnEditorTest, ApplyRefusesWithoutColumnsOrTargetAndAsksBeforeReplacingAQuery) {
    DlgDataTrans& window = openEditor();
    DlgColEdit2& editor = columnEditor();
    chooseTable(editor, "A", "T");
    // Set up before the press because the box appears in answer to it, and the handler has to
    // click OK for the test to go on.
    WhenShown notice("myMsgBox", [](QWidget& box) {
        EXPECT_EQ(findWidget<QLabel>(box, "Message").text(), "No selected columns");
        clickButton(box, "OKButton");
    });
    press(editor, "CmdApply");
    EXPECT_TRUE(notice.fired());

    // With a column selected the first refusal is out of the way, so the missing option is what
    // stops Apply next.
    clickEntry(editor.LstRemoved(), 1);
    press(editor, "sAdd");
    ui->expectMessage("Editing target is missing");
    press(editor, "CmdApply");

    auto& queryOption = findWidget<QCheckBox>(window, "QueryOption");
    // Switches the window's source to a query, so that applying to the source would overwrite the
    // user's choice.
    queryOption.click();
    ASSERT_TRUE(findWidget<QPlainTextEdit>(window, "TextQuery").isVisibleTo(&window));
    choose(editor, "Option1");
    const std::string question =
        "Currently, Data Service Dialog uses query to define source.\r\nThis action will replace it with source table. "
        "Continue?";
    // Cancel must change nothing: the query option stays ticked and the source box empty.
    ui->expectQuestion(question, ui::Answer::Cancel);
    press(editor, "CmdApply");
    EXPECT_TRUE(queryOption.isChecked());
    EXPECT_EQ(findWidget<QLineEdit>(window, "TxtStable").text(), "");

    // The same press with consent unticks the option, brings the source box back in place of the
    // query text, and writes the table into it.
    ui->expectQuestion(question, ui::Answer::Ok);
    press(editor, "CmdApply");
    EXPECT_FALSE(queryOption.isChecked());
    EXPECT_FALSE(findWidget<QPlainTextEdit>(window, "TextQuery").isVisibleTo(&window));
    EXPECT_TRUE(findWidget<QLineEdit>(window, "TxtStable").isVisibleTo(&window));
    EXPECT_EQ(findWidget<QLineEdit>(window, "TxtStable").text(), "[A].T(NAME)");
}

TEST_F(ColumnEditorTest, CreateTableGetsTheTextAtItsCaret) {
    main->commands().doCreateTable();
    DlgNewTable& dialog = *context->loadedInstance<DlgNewTable>();
    QPlainTextEdit& query = dialog.txtQuery();
    query.setPlainText("SELECT  FROM ");
    QTest::mouseClick(&dialog.EditorOn(), Qt::LeftButton);
    DlgColEdit2& editor = columnEditor();
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(findWidget<QRadioButton>(editor, "Option1").text(), "Insert Table");
    // The column option is preset for this host, so the first Apply below works without choosing
    // one.
    EXPECT_TRUE(findWidget<QRadioButton>(editor, "Option2").isChecked());
    chooseTable(editor, "A", "T");
    press(editor, "sAddAll");

    QTextCursor caret = query.textCursor();
    // Position 7 lies between the two blanks of "SELECT  FROM ", so the column list gets one blank
    // on either side.
    caret.setPosition(7);
    query.setTextCursor(caret);
    press(editor, "CmdApply");
    // textCursor returns a copy, so it is fetched anew after the insertion and takes effect only
    // through setTextCursor.
    caret = query.textCursor();
    caret.movePosition(QTextCursor::End);
    query.setTextCursor(caret);
    // The other option inserts the table name alone, which completes the statement at the end of
    // the text.
    choose(editor, "Option1");
    press(editor, "CmdApply");
    EXPECT_EQ(query.toPlainText(), "SELECT *ID, NAME, CITY FROM [A].T");

    press(editor, "CmdExit");
    EXPECT_FALSE(dialog.EditorOn().isChecked());
}

// The editor opens over the window that asked for it, its corner at the window's middle a fifth
// down as far as the screen lets it, never above the window's top: the data-management window
// asks while it loads, before it has a place of its own, the others when their box is ticked.
TEST_F(ColumnEditorTest, TheEditorOpensOverTheWindowThatAskedForIt) {
    frame->setGeometry(60, 80, 700, 480);
    frame->show();
    // Leaves the box ticked by a real click. A box already ticked is cleared first, since the
    // click would otherwise untick it, and the click goes to the left end, where the indicator is,
    // because the middle of a wide check box can miss its active area.
    const auto tick = [](QWidget& window) -> QWidget& {
        auto& box = findWidget<QCheckBox>(window, "EditorOn");
        if (box.isChecked()) box.click();
        QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box.height() / 2));
        return window;
    };
    // Kept as functions so that each window opens only when its turn comes, after the one before
    // has been hidden.
    const std::vector<std::pair<std::string, std::function<QWidget&()>>> owners{
        {"data management", [&]() -> QWidget& { return openEditor(); }},
        {"validation",
         [&]() -> QWidget& {
             OpenValidationJob(*context, "");
             return tick(*context->openForms().Item("DlgValidation1"));
         }},
        {"key check",
         [&]() -> QWidget& {
             ShowCheckKey(*context);
             return tick(context->defaultInstance<DlgCheckKey>());
         }},
    };
    for (const auto& [kind, open] : owners) {
        SCOPED_TRACE(kind);
        QWidget& owner = open();
        // Lets pending show and move events take effect before positions are read.
        QCoreApplication::processEvents();
        DlgColEdit2& editor = columnEditor();
        ASSERT_TRUE(editor.isVisible());
        const QRect inside(owner.mapToGlobal(QPoint(0, 0)), owner.size());
        // For a window of 600 by 400 the corner lies 300 to the right of its top left point and 80
        // below it.
        const QPoint corner = inside.topLeft() + QPoint(inside.width() / 2, inside.height() / 5);
        const QRect screen = owner.screen()->availableGeometry();
        EXPECT_TRUE(inside.contains(editor.pos())) << editor.x() << "," << editor.y();
        EXPECT_GE(editor.y(), inside.top());
        if (screen.contains(QRect(corner, editor.frameGeometry().size()))) {
            EXPECT_EQ(editor.pos(), corner);
        } else {  // moved up or left onto the screen, as far as the window's top
            // QRect::bottom is the last row inside, hence the added one. With a last screen row of
            // 799, an editor 500 high and a corner at 400, the editor moves up to 300; if the
            // window's top is at 350, it stops there and may reach below the screen.
            EXPECT_EQ(editor.y(), std::max(inside.top(), std::min(corner.y(), screen.bottom() + 1 - editor.height())));
            EXPECT_LE(editor.frameGeometry().right(), screen.right());
        }
        editor.hide();
        owner.hide();
    }
}

// Each expected message is registered before the choice that causes it, and the choices are made
// in an order that meets the missing alias, the missing table and the unknown alias in turn.
TEST_F(ColumnEditorTest, ErrorsOfTheChoicesAreShown) {
    openEditor();
    DlgColEdit2& editor = columnEditor();
    ui->expectMessage("Database Alias name is missing");
    pick(findWidget<QComboBox>(editor, "TableNameCmb"), "T");
    findWidget<QComboBox>(editor, "AliasNameCmb").setCurrentText("A");
    ui->expectMessage("Table name is missing");
    // A name made of a blank counts as missing, the same as an empty one.
    pick(findWidget<QComboBox>(editor, "TableNameCmb"), " ");
    // Only the alias name is looked for, so the rest of the error's wording is left open.
    ui->expectMessageContaining("nowhere");
    pick(findWidget<QComboBox>(editor, "AliasNameCmb"), "nowhere");
}

}  // namespace
