// The expression editor: its lists by host, insertion at the caret through the clipboard, the
// editing commands, the alias, table and column pickers on SQLite files, every listed function
// run on the application database, and the filter dialog of a result as its modal host.

#include "job_windows_fixture.h"

#include "jobs/dlg_expr_editor.h"
#include "jobs/dlg_validation.h"

#include "main/result_area.h"

#include "common/dialogs/dlg_filter_sort.h"
#include "common/results/data_grid.h"
#include "common/testing/when_shown.h"

#include "ado/recordset.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// These tests drive the shared default instance of dlgExprEditor through its widgets, which are
// looked up by object name. The fixture shows the editor before each test. A host form, given by
// SetForm or by ticking ExprEditorOn in that form, decides whether the rule functions are listed.
// Entries reach the expression by way of the clipboard, so the tests check both the clipboard and
// the text. The two lists here are compared as whole lists, so their order counts as well as their
// content.
const QStringList kOperators{"+",       "-",   "*",  "/",   "=", ">", "<",    "<>",   "LIKE",
                             "BETWEEN", "AND", "OR", "NOT", "(", ")", "NULL", "TRUE", "FALSE"};
// "Weekday" stands without brackets, unlike the other entries, and lookups by exact text must
// spell it that way.
const QStringList kFunctions{"IsNULL()", "Now()",    "IIF()",  "CDate()",  "CStr()",  "InStr()",  "LCase()",
                             "UCase()",  "Trim()",   "Len()",  "Left()",   "Mid()",   "Right()",  "CDbl()",
                             "CLng()",   "Day()",    "Hour()", "Minute()", "Month()", "Second()", "Year()",
                             "Date()",   "IsDate()", "Time()", "Weekday"};

class ExprEditorTest : public JobWindowsFixture {
protected:
    // The base SetUp has to come first, because it provides the context that holds the default
    // instance.
    void SetUp() override {
        JobWindowsFixture::SetUp();
        context->defaultInstance<dlgExprEditor>().show();
    }

    // Fetched anew on each call, this is the same instance that a host shows when its box is
    // ticked, so a test sees what the host did to it.
    dlgExprEditor& editor() { return context->defaultInstance<dlgExprEditor>(); }
    QPlainTextEdit& expression() { return findWidget<QPlainTextEdit>(editor(), "ResultTxt"); }
    QListWidget& list(const char* name) { return findWidget<QListWidget>(editor(), name); }
    void press(const char* name) { QTest::mouseClick(&findWidget<QPushButton>(editor(), name), Qt::LeftButton); }
    // An entry that is not found gives a null item from value(0), and the assertion then names the
    // text. ASSERT_NE leaves only this helper, so the calling test goes on after the failure.
    void doubleClick(QListWidget& entries, const QString& text) {
        QListWidgetItem* item = entries.findItems(text, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << text.toStdString();
        doubleClickEntry(entries, entries.row(item));
    }
    static QString clipboardText() { return QApplication::clipboard()->text(); }
};

// The function list follows the host: the base list at first, two more entries with a validation
// form, and the base list again with a filter dialog.
TEST_F(ExprEditorTest, RuleFunctionsAreListedOnlyForTheValidationEditor) {
    EXPECT_EQ(editor().windowTitle(), "Expression Editor");
    EXPECT_TRUE(context->openForms().Exists("DlgExprEditor"));
    EXPECT_EQ(listItems(list("OpLst")), kOperators);
    EXPECT_EQ(listItems(list("FunLst")), kFunctions);

    OpenValidationJob(*context, "");
    auto& validation = dynamic_cast<DlgValidation&>(*context->openForms().Item("DlgValidation1"));
    auto& exprOn = findWidget<QCheckBox>(validation, "ExprEditorOn");
    // The second round needs the untick made by ExitCmd in the first: setChecked(true) on a box
    // that is still ticked emits no signal and would not bring the editor back.
    for (int round = 0; round < 2; ++round) {
        exprOn.setChecked(true);
        EXPECT_TRUE(editor().isVisible());
        EXPECT_EQ(editor().hostForm(), &validation);
        press("ExitCmd");
        EXPECT_FALSE(exprOn.isChecked());
        EXPECT_FALSE(editor().isVisible());
    }
    // The rule functions come after the base list, once each even after two rounds, and they stay
    // listed while the editor is hidden.
    EXPECT_EQ(listItems(list("FunLst")), QStringList(kFunctions) << "Inside()"
                                                                 << "Unique()");

    DlgFilter filter(*context, frame.get());
    // Changing the host is enough to take the rule functions out again; the editor need not be
    // shown for it.
    editor().SetForm(&filter);
    EXPECT_EQ(listItems(list("FunLst")), kFunctions);
}

TEST_F(ExprEditorTest, EntriesGoInAtTheCaretAndTheCommandsUseTheClipboard) {
    expression().setPlainText("AGE  5");
    // textCursor() returns a copy, so a move takes effect only after setTextCursor. Position 4
    // lies between the two spaces of "AGE  5", which is why ">" gives "AGE > 5".
    QTextCursor caret = expression().textCursor();
    caret.setPosition(4);
    expression().setTextCursor(caret);
    doubleClick(list("OpLst"), ">");
    EXPECT_EQ(expression().toPlainText(), "AGE > 5");
    // The caret was left behind the inserted ">", at position 5, so LIKE follows it directly and
    // no space is added.
    doubleClick(list("OpLst"), "LIKE");
    EXPECT_EQ(clipboardText(), "LIKE");
    EXPECT_EQ(expression().toPlainText(), "AGE >LIKE 5");
    // The first setPosition moves the anchor too, and the second keeps it at 3. The six characters
    // from 3 up to 9 are then replaced by "Len()", which leaves "AGE", "Len()" and " 5".
    caret.setPosition(3);
    caret.setPosition(9, QTextCursor::KeepAnchor);  // " >LIKE" selected
    expression().setTextCursor(caret);
    doubleClick(list("FunLst"), "Len()");
    EXPECT_EQ(expression().toPlainText(), "AGELen() 5");

    // Cut with nothing selected: the whole expression on the clipboard, the expression kept
    expression().moveCursor(QTextCursor::End);
    press("cutCmd");
    EXPECT_EQ(clipboardText(), "AGELen() 5");
    EXPECT_EQ(expression().toPlainText(), "AGELen() 5");
    expression().selectAll();
    caret = expression().textCursor();
    caret.setPosition(0);
    caret.setPosition(3, QTextCursor::KeepAnchor);
    expression().setTextCursor(caret);
    press("cutCmd");
    // With only "AGE" selected the clipboard still holds the whole expression, while just the
    // selected part leaves the text.
    EXPECT_EQ(clipboardText(), "AGELen() 5");
    EXPECT_EQ(expression().toPlainText(), "Len() 5");
    // Another text is put on the clipboard first, so that the next check cannot pass on what the
    // cut left there.
    QApplication::clipboard()->setText("X");
    press("CopyCmd");
    EXPECT_EQ(clipboardText(), "Len() 5");
    QApplication::clipboard()->setText(" OR ");
    expression().moveCursor(QTextCursor::End);
    press("pasteCmd");
    EXPECT_EQ(expression().toPlainText(), "Len() 5 OR ");
    press("clearCmd");
    EXPECT_EQ(expression().toPlainText(), "");
}

TEST_F(ExprEditorTest, HelpExplainsOnlyTheRuleFunctions) {
    OpenValidationJob(*context, "");
    // Unique() and Inside() are in the list only while a validation form is the host, so the host
    // is set before they are looked up.
    editor().SetForm(context->openForms().Item("DlgValidation1"));
    press("cmdFunHelp");  // nothing selected: nothing
    for (const char* quiet : {"Weekday", "Now()"}) {
        list("FunLst").setCurrentItem(list("FunLst").findItems(quiet, Qt::MatchExactly).value(0));
        press("cmdFunHelp");
    }
    list("FunLst").setCurrentItem(list("FunLst").findItems("Unique()", Qt::MatchExactly).value(0));
    // The expected message is registered before the click, since the click is what brings it up.
    ui->expectMessage(
        "Usage: Boolean Unique(field1 as string, ..., fieldN as string)\r\nPurpose: Check the uniqueness of value "
        "combination of listed fields\r\nExample: Unique(FirstName, LastName, PhoneNumber)");
    press("cmdFunHelp");
    list("FunLst").setCurrentItem(list("FunLst").findItems("Inside()", Qt::MatchExactly).value(0));
    ui->expectMessage(
        "Usage: Boolean Inside(field1 as string, ..., fieldN as string, Query as string)\r\nNotes: The last parameter "
        "is a SQL query, the other paramter are field names\r\nPurpose: Check that the value of listed fields are "
        "inside the domain formed by the query result.\r\nExample: Inside(AreaCode, \"select AreaCode from "
        "[post].AllAreaCode\")");
    press("cmdFunHelp");
}

TEST_F(ExprEditorTest, PickersListTablesAndColumnsAndInsertTheirNames) {
    // Both files have a table named "other", but with different columns, so the columns listed
    // later show which file was read. "my people" has a space to show how such a name is listed
    // and inserted.
    engine->AddDbAlias("A", makeSqliteFile("a.db", {"CREATE TABLE \"my people\" (ID INTEGER, NAME TEXT)",
                                                    "CREATE TABLE other (X INTEGER)"}));
    engine->AddDbAlias("B", makeSqliteFile("b.db", {"CREATE TABLE other (Y INTEGER, Z INTEGER)"}));
    // SetUp showed the editor before these aliases existed; Init is called here so that the alias
    // box lists them.
    ASSERT_TRUE(editor().Init());
    auto& aliases = findWidget<QComboBox>(editor(), "DBAliasCmb");
    auto& tables = findWidget<QComboBox>(editor(), "TableCmb");
    EXPECT_EQ(comboItems(aliases), QStringList({"A", "B"}));
    pick(aliases, "A");
    EXPECT_EQ(comboItems(tables), QStringList({"my people", "other"}));
    pick(tables, "my people");
    EXPECT_EQ(listItems(list("ColumnLst")), QStringList({"ID", "NAME"}));
    // Three insertions follow one another at the caret: the alias in brackets, the table and the
    // column. Only the brackets and one dot are added, so the table name is not quoted despite its
    // space, and nothing separates it from NAME.
    press("copyDbAliasCmd");
    press("CopyTableCmd");
    doubleClick(list("ColumnLst"), "NAME");
    EXPECT_EQ(expression().toPlainText(), "[A].my peopleNAME");

    // A new alias refills the tables and empties the columns, which stay empty until a table is
    // picked.
    pick(aliases, "B");
    EXPECT_EQ(comboItems(tables), QStringList({"other"}));
    EXPECT_EQ(list("ColumnLst").count(), 0);
    pick(tables, "other");
    EXPECT_EQ(listItems(list("ColumnLst")), QStringList({"Y", "Z"}));

    // a table that cannot be read: its text shown, the columns kept
    tables.setCurrentText("gone");
    ui->expectMessageContaining("gone");
    // Setting the text in code does not emit activated, so the signal is sent by hand. The index
    // -1 stands for no list entry, which leaves the typed text to name the table.
    Q_EMIT tables.activated(-1);
    EXPECT_EQ(listItems(list("ColumnLst")), QStringList({"Y", "Z"}));
}

TEST_F(ExprEditorTest, EveryListedFunctionRunsOnTheApplicationDatabase) {
    // Each pair holds the entry as listed and a call with arguments that can be run. The pairs
    // must keep the order of the editor's list, because the names are compared with it at the end.
    const std::pair<const char*, const char*> calls[] = {
        {"IsNULL()", "IsNull(NULL)"},
        {"Now()", "Now()"},
        {"IIF()", "IIf(1 = 1, 'a', 'b')"},
        {"CDate()", "CDate('2024-01-02')"},
        {"CStr()", "CStr(12)"},
        {"InStr()", "InStr('abc', 'b')"},
        {"LCase()", "LCase('A')"},
        {"UCase()", "UCase('a')"},
        {"Trim()", "Trim(' a ')"},
        {"Len()", "Len('abc')"},
        {"Left()", "Left('abc', 1)"},
        {"Mid()", "Mid('abc', 2, 1)"},
        {"Right()", "Right('abc', 1)"},
        {"CDbl()", "CDbl('1.5')"},
        {"CLng()", "CLng('12')"},
        {"Day()", "Day(Date())"},
        {"Hour()", "Hour(Now())"},
        {"Minute()", "Minute(Now())"},
        {"Month()", "Month(Date())"},
        {"Second()", "Second(Now())"},
        {"Year()", "Year(Date())"},
        {"Date()", "Date()"},
        {"IsDate()", "IsDate('2024-01-02')"},
        {"Time()", "Time()"},
        {"Weekday", "Weekday(Date())"},
    };
    QStringList covered;
    for (const auto& [listed, call] : calls) {
        // The trace names the call in a failure; the assertion after it ends the test at the first
        // call that throws.
        SCOPED_TRACE(call);
        covered << listed;
        std::shared_ptr<ado::Recordset> rows;
        // The prefix before the colon names the alias to read from. Several calls depend on the
        // clock, so the test asks only that the statement runs and checks no value.
        ASSERT_NO_THROW(rows = engine->SQLRead(std::string("zelk_default_dbalias: SELECT ") + call + " AS V"));
        rows->close();
    }
    // This fails when an entry is added to the editor, removed or moved without the same change in
    // the table of calls.
    EXPECT_EQ(covered, listItems(list("FunLst")));
}

TEST_F(ExprEditorTest, TheFilterDialogOfAResultShowsTheEditorModally) {
    engine->AddDbAlias("A", makeSqliteFile("a.db", {"CREATE TABLE t (ID INTEGER)", "INSERT INTO t VALUES (1)"}));
    main->DataGridQuery().setDataSource(engine->SQLRead("A: select * from t"));
    main->DataGridQuery().show();
    editor().show();  // left open modeless by another host
    // The flags live outside the callbacks because they are set while the dialogs are open and
    // checked after doFilterResult has returned.
    bool editorWasModal = false;
    bool untickedOnExit = false;
    // The callback must be in place before doFilterResult, which does not return until the dialog
    // is closed.
    WhenShown filter("DlgFilter", [&](QWidget& dialog) {
        auto& exprOn = findWidget<QCheckBox>(dialog, "ExprEditorOn");
        EXPECT_TRUE(exprOn.isEnabled());
        EXPECT_EQ(exprOn.text(), "Use Expression Editor");
        // Registered before the box is clicked, for the same reason: the click returns only once
        // the editor has been closed through ExitCmd.
        WhenShown shownEditor("dlgExprEditor", [&](QWidget& shown) {
            editorWasModal = shown.isModal();
            EXPECT_FALSE(listItems(findWidget<QListWidget>(shown, "FunLst")).contains("Unique()"));
            clickButton(shown, "ExitCmd");
        });
        // the click at once: the editor, still open for another host, is not to be seen before
        exprOn.click();
        EXPECT_TRUE(shownEditor.fired());
        // Read after the click has returned, so it shows the box as the editor's exit left it.
        untickedOnExit = !exprOn.isChecked();
        // Closing the filter dialog lets doFilterResult return.
        clickButton(dialog, "CancelButton");
    });
    main->resultArea().doFilterResult();
    EXPECT_TRUE(filter.fired());
    EXPECT_TRUE(editorWasModal);
    EXPECT_TRUE(untickedOnExit);
    // The editor is hidden afterwards, although it was open modeless before the filter dialog used
    // it.
    EXPECT_FALSE(editor().isVisible());
}

}  // namespace
