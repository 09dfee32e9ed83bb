#pragma once
// The record editor opened the way the user opens it: a result shown by the main window's or a
// database window's query, then that window's "Zi RaDuviza" command, on a real engine with
// the rec_items table in a SQLite file or on the PostgreSQL test server. The editor is driven
// by its controls while it is shown modally.

#include "records/dlg_zi_ra_duviza.h"

#include "ado/recordset.h"

#include "common/testing/program_fixture.h"

#include "dbwindow/form_sub_main.h"
#include "main/form_main.h"

#include <QPushButton>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::testing {

class RecordEditorFixture : public ProgramFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // rec_items (keyed by id) and rec_items_nokey, the same rows without a key, on a SQLite
    // file ("lite") or the PostgreSQL server ("pg").
    void useSqlite(const std::vector<std::string>& more = {});
    void usePostgres(const DataSource& source);
    std::string items() const { return table("rec_items"); }
    std::string keyless() const { return table("rec_items_nokey"); }
    std::string table(const std::string& stem) const { return alias == "pg" ? serverTableName(stem) : stem; }

    // Runs a statement on the alias and returns the first result's row count (-1 for rows).
    std::int64_t execute(const std::string& statement);
    // One value read from the database.
    std::string valueOf(const std::string& select);

    // The statement shown by the main window (or a database window of the alias).
    void showInMain(const std::string& statement);
    FormSubMain& showInDatabaseWindow(const std::string& statement);
    // The window's "Zi RaDuviza" command; act drives the editor and Exit closes it. False when
    // no editor was shown.
    bool editFromMain(const std::function<void(DlgZiRaDuviza&)>& act);
    bool editFrom(FormSubMain& window, const std::function<void(DlgZiRaDuviza&)>& act);

    // Clicks the value cell of the field; types text over the value and commits it as the
    // user does, by moving to the grid.
    static void clickValue(DlgZiRaDuviza& editor, const QString& field, int column = 1);
    static void typeValue(DlgZiRaDuviza& editor, const QString& field, const QString& text);
    // Execute, with the confirmation answered OK (or Cancel).
    static void execute(DlgZiRaDuviza& editor, bool confirm = true);
    static QString statement(const DlgZiRaDuviza& editor);
    // The text of the editor's status panel (1 or 2).
    static QString panel(const DlgZiRaDuviza& editor, int index);
    // The headers of the grid's columns that are not hidden, in order.
    static QStringList shownColumns(const DataGrid& grid);
    static int rowOf(const DlgZiRaDuviza& editor, const QString& field);
    static QString valueShown(const DlgZiRaDuviza& editor, const QString& field);

    // The main window's result.
    ado::Recordset& mainResult();
    // The names of the local rows in order, the filter left as it is.
    static std::vector<std::string> names(ado::Recordset& recordset);
    // The names of the table's rows in the database, in the order of their ids.
    std::vector<std::string> databaseNames(const std::string& table);
    static QPushButton& popupButton(DlgZiRaDuviza& editor, const char* frame, const char* name);

    // The window looked at as the user sees it (at its size and its smallest, grabbed to the build
    // folder's pictures): every text shows whole.
    static void look(QWidget& window, const std::string& picture);

    std::string alias;
    FormMain* main = nullptr;
    std::unique_ptr<FormSubMain> databaseWindow;
    int beeps = 0;
};

}  // namespace tarnwick::testing
