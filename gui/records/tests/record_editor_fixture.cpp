/*
 * Drives the record editor through real widgets for the tests: a use call fills the tables and
 * sets the alias, a show call runs a query in a window, and an edit call triggers that window's
 * command and hands the opened editor to the test's callback. The alias is shared state, prefixed
 * to each statement sent through the engine, so it has to be set before anything is run or shown.
 * The static helpers work inside the callback, finding field rows by name and sending mouse and
 * key events to the grid and edit box. Others read the database directly, so a test can compare
 * the stored rows with the local result.
 */
#include "record_editor_fixture.h"

#include "common/testing/window_look.h"

#include "records/record_editor_entry.h"

#include "common/results/data_grid.h"
#include "common/testing/when_shown.h"
#include "common/testing/widget_finder.h"
#include "controls/record_grid_helpers.h"
#include "main/program_entries.h"

#include "ado/recordset.h"
#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <filesystem>

namespace tarnwick::testing {
namespace {

const char* const kColumns =
    " (id integer primary key, name varchar(40), qty integer, price numeric(9,2), made date, stamp timestamp)";
const char* const kKeylessColumns =
    " (id integer, name varchar(40), qty integer, price numeric(9,2), made date, stamp timestamp)";
// Row 3 has no dates and row 4 no qty or price, so NULLs occur in each column type except the id
// and the text. Tests rely on these values and on the ids running from 1 to 4 in order.
const char* const kRows[] = {"1, 'apple', 5, 1.25, '2024-01-02', '2024-01-02 08:00:00'",
                             "2, 'pear', 12, 3.50, '2024-01-03', '2024-01-03 09:30:00'",
                             "3, 'plum', 20, 4.75, NULL, NULL",
                             "4, 'fig', NULL, NULL, '2024-02-01', '2024-02-01 00:00:00'"};

// Both CREATE statements come first, then each row goes into both tables, which gives 2 + 4 * 2 =
// 10 statements to be run in order.
std::vector<std::string> tableStatements(const std::string& items, const std::string& keyless) {
    std::vector<std::string> statements{"CREATE TABLE " + items + kColumns,
                                        "CREATE TABLE " + keyless + kKeylessColumns};
    for (const char* row : kRows)
        for (const std::string& table : {items, keyless})
            statements.push_back("INSERT INTO " + table + " VALUES (" + row + ")");
    return statements;
}

}  // namespace

// The base set-up runs first because the lines after it use the inherited home, context and
// engine.
void RecordEditorFixture::SetUp() {
    ProgramFixture::SetUp();
    std::filesystem::create_directories(home + "/temp");
    context->setProgramTempDir(home + "/temp");
    context->setAppDbConnection(engine->GetDbAlias("zelk_default_dbalias")->GetConnection());
    main = &context->defaultInstance<FormMain>();
    ProgramEntries entries;
    entries.ShowRecordEditor = ShowRecordEditor;
    main->setEntries(entries);
}

// The database window goes first, while the engine and context it was built on are still up. The
// server tables outlive the test unless dropped here, and dropping them needs the engine, so the
// base tear-down comes last.
void RecordEditorFixture::TearDown() {
    databaseWindow.reset();
    if (alias == "pg") {
        execute("DROP TABLE IF EXISTS " + items());
        execute("DROP TABLE IF EXISTS " + keyless());
    }
    ProgramFixture::TearDown();
}

// The extra statements run after the standard tables are created and filled, so they may refer to
// them.
void RecordEditorFixture::useSqlite(const std::vector<std::string>& more) {
    alias = "lite";
    std::vector<std::string> statements = tableStatements("rec_items", "rec_items_nokey");
    statements.insert(statements.end(), more.begin(), more.end());
    engine->AddDbAlias("lite", makeSqliteFile("records.db", statements));
}

void RecordEditorFixture::usePostgres(const DataSource& source) {
    // Set before items() and keyless() are called: they choose the server's table name over the
    // plain one by this alias.
    alias = "pg";
    addServerAlias("pg", source);
    execute("DROP TABLE IF EXISTS " + items());
    execute("DROP TABLE IF EXISTS " + keyless());
    for (const std::string& statement : tableStatements(items(), keyless())) execute(statement);
}

// The count is read from item 1 of the results. No results, an empty list or a first item that is
// not a number all give -1, so -1 alone does not tell rows from a missing result.
std::int64_t RecordEditorFixture::execute(const std::string& statement) {
    std::string query = alias + ":" + statement;
    const auto results = engine->SQLExecute(query);
    return results && results->count() > 0 && results->item(1).isNumberKind() ? results->item(1).toInt64() : -1;
}

std::string RecordEditorFixture::valueOf(const std::string& select) {
    std::string query = alias + ":" + select;
    auto rows = engine->SQLRead(query);
    // Both bof and eof hold only when there are no rows; "(no row)" and "(null)" keep that case
    // apart from a NULL in the first column.
    if (rows->bof() && rows->eof()) return "(no row)";
    const automation::Variant value = rows->fields().item(std::size_t{0}).value();
    return value.isNull() ? "(null)" : value.toString();
}

void RecordEditorFixture::showInMain(const std::string& statement) {
    main->txtQuery().setPlainText(QString::fromStdString(alias + ": " + statement));
    main->Toolbar1().findChild<QAction*>("exe_qry")->trigger();
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    ASSERT_TRUE(main->DataGridQuery().dataSource()) << statement;
}

// The window is created and bound to the alias on the first call and reused afterwards, so the
// statement needs no alias prefix and a later change of alias would not reach it.
FormSubMain& RecordEditorFixture::showInDatabaseWindow(const std::string& statement) {
    if (!databaseWindow) {
        databaseWindow = std::make_unique<FormSubMain>(*context, nullptr);
        auto windowAlias = engine->GetDbAlias(alias);
        databaseWindow->Initialize(windowAlias);
    }
    databaseWindow->txtQuery().setPlainText(QString::fromStdString(statement));
    databaseWindow->Toolbar1().findChild<QAction*>("exe_qry")->trigger();
    return *databaseWindow;
}

namespace {

bool runEditor(const std::function<void()>& command, const std::function<void(DlgZiRaDuviza&)>& act, int& beeps) {
    // Registered before the command runs, because the editor is modal: the command returns only
    // once the editor has closed, so the test's work must happen from within this callback.
    WhenShown shown("DlgZiRaDuviza", [&](QWidget& window) {
        auto& editor = dynamic_cast<DlgZiRaDuviza&>(window);
        editor.setBeep([&beeps] { ++beeps; });
        QApplication::setActiveWindow(&editor);
        act(editor);
        // The callback may have closed the editor itself; otherwise Exit is clicked here, without
        // which the modal command would not return.
        if (editor.isVisible()) clickButton(editor, "cmdExit");
    });
    command();
    return shown.fired();
}

}  // namespace

bool RecordEditorFixture::editFromMain(const std::function<void(DlgZiRaDuviza&)>& act) {
    return runEditor([this] { main->Toolbar1().findChild<QAction*>("RuZuzad")->trigger(); }, act, beeps);
}

bool RecordEditorFixture::editFrom(FormSubMain& window, const std::function<void(DlgZiRaDuviza&)>& act) {
    return runEditor([&window] { window.findChild<QAction*>("mnuRuZuzad")->trigger(); }, act, beeps);
}

// Field names match without regard to case. An unknown field records a failure and gives row 0, so
// the caller goes on with a valid index when the grid has rows.
int RecordEditorFixture::rowOf(const DlgZiRaDuviza& editor, const QString& field) {
    for (int row = 0; row < editor.controls().Fg1().rowCount(); ++row)
        if (GetGridCell(editor.controls().Fg1(), row, 0).compare(field, Qt::CaseInsensitive) == 0) return row;
    ADD_FAILURE() << "no field row " << field.toStdString();
    return 0;
}

QString RecordEditorFixture::valueShown(const DlgZiRaDuviza& editor, const QString& field) {
    return GetGridCell(editor.controls().Fg1(), rowOf(editor, field), 1);
}

// Column 0 holds the field's name, 1 its value and 2 the restriction check. visualRect gives
// viewport coordinates, so the click is sent to the viewport rather than to the grid.
void RecordEditorFixture::clickValue(DlgZiRaDuviza& editor, const QString& field, int column) {
    QTableWidget& grid = editor.controls().Fg1();
    const QRect cell = grid.visualRect(grid.model()->index(rowOf(editor, field), column));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
}

void RecordEditorFixture::typeValue(DlgZiRaDuviza& editor, const QString& field, const QString& text) {
    clickValue(editor, field);
    QLineEdit& box = editor.controls().txtEdit();
    EXPECT_TRUE(box.isVisible()) << field.toStdString();
    box.selectAll();
    // Typing an empty text would send no keys and leave the old value selected, so Delete clears
    // it instead.
    if (text.isEmpty())
        QTest::keyClick(&box, Qt::Key_Delete);
    else
        QTest::keyClicks(&box, text);
    editor.controls().Fg1().setFocus();  // the grid takes the focus back: the edit is committed
    QApplication::processEvents();
}

void RecordEditorFixture::execute(DlgZiRaDuviza& editor, bool confirm) {
    // Set up before the click, since the confirmation is answered while the click is still being
    // handled.
    WhenShown confirmation("DlgConfirm",
                           [confirm](QWidget& dialog) { clickButton(dialog, confirm ? "OKButton" : "CancelButton"); });
    clickButton(editor, "cmdExecute");
    EXPECT_TRUE(confirmation.fired());
    QApplication::setActiveWindow(&editor);  // the editor is the user's window again
}

QString RecordEditorFixture::statement(const DlgZiRaDuviza& editor) { return editor.controls().Text1().toPlainText(); }

QString RecordEditorFixture::panel(const DlgZiRaDuviza& editor, int index) {
    return editor.controls().StatusPanel(index).text();
}

QStringList RecordEditorFixture::shownColumns(const DataGrid& grid) {
    QStringList shown;
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        if (!grid.isColumnHidden(column)) shown << grid.model()->headerData(column, Qt::Horizontal).toString();
    return shown;
}

void RecordEditorFixture::look(QWidget& window, const std::string& picture) {
    EXPECT_EQ(LookAtWindow(window, picture), std::vector<std::string>{}) << picture;
}

// Needs a result already shown in the main window, as the data source is dereferenced unchecked.
ado::Recordset& RecordEditorFixture::mainResult() { return *main->DataGridQuery().dataSource(); }

std::vector<std::string> RecordEditorFixture::names(ado::Recordset& recordset) {
    std::vector<std::string> found;
    if (recordset.bof() && recordset.eof()) return found;
    // The walk moves the recordset's current row, which the window's own result shares, so the
    // position is kept here and put back afterwards. An empty recordset has returned earlier,
    // having no row to bookmark.
    const automation::Variant position = recordset.bookmark();
    for (recordset.moveFirst(); !recordset.eof(); recordset.moveNext())
        found.push_back(recordset.fields().item("name").value().textOrEmpty());
    recordset.setBookmark(position);
    return found;
}

std::vector<std::string> RecordEditorFixture::databaseNames(const std::string& table) {
    auto rows = engine->SQLRead(alias + ":SELECT name FROM " + table + " ORDER BY id");
    return names(*rows);
}

// The button is looked up inside the named frame, so the same button name in another frame is not
// picked.
QPushButton& RecordEditorFixture::popupButton(DlgZiRaDuviza& editor, const char* frame, const char* name) {
    return findWidget<QPushButton>(findWidget<QFrame>(editor, frame), name);
}

}  // namespace tarnwick::testing
