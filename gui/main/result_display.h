#pragma once
// What the main window and the database windows share of their result areas: one result of an
// execution at a time, a recordset in the grid (its long cells prepared first) or a row count or
// text in the text box; a long cell of the grid in its own window; and the record tools (the
// record editor and the record browser) opened on the shown result through the program's entries,
// with the key columns of its table read first under the busy cursor.

#include "common/results/result_cells.h"

#include "automation/collection.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace ado {
class Recordset;
}

namespace tarnwick {

class DataGrid;
class ProgramContext;
struct ProgramEntries;

class ResultDisplay {
public:
    // The window's controls that show a result.
    struct Controls {
        QWidget& form;
        DataGrid& grid;
        QPlainTextEdit& text;
        // hidden while a result shows (the main window's list view); may be none
        QWidget* list = nullptr;
        // lays the result area out again once one of them shows
        std::function<void()> relayout;
        std::function<QLabel&(const char* key)> statusPanel;
        // the window's next-result command, off once no further result waits
        QAction& nextResult;
    };
    // Where the two windows' displays differ.
    struct Habits {
        // a text that reads as a number is a count of affected rows (not only a number)
        bool numericTextCountsRows = false;
        // the "general" status panel is cleared with each result
        bool clearsGeneralPanel = false;
        // the row count shows only for an open recordset
        bool countsOpenRecordsetsOnly = false;
        // the "RowCount" panel's text for a result that is not a recordset
        QString noRecordCountText;
    };
    // The record tools' view of the shown result, in the window's own fields: the index of the
    // shown result in its list, its statement, the alias and single table it reads, and the
    // table's key columns.
    struct EditableResult {
        std::int32_t& resultIndex;
        std::string& query;
        std::string& alias;
        std::string& table;
        std::shared_ptr<automation::Collection>& keyFields;
    };
    // Looks a program entry up (telling the user when it is missing) and runs open with the
    // entries, telling the user of a failure.
    using EntryOpener = std::function<void(const char* entry, const std::function<void(const ProgramEntries&)>& open)>;
    // The key columns of the editable result's table.
    using KeyReader = std::function<std::shared_ptr<automation::Collection>()>;

    ResultDisplay(ProgramContext& context, Controls controls, Habits habits, EditableResult editable,
                  EntryOpener openEntry, KeyReader readKeys, std::string cellFilePrefix);

    void ShowResult(const automation::Variant& result);
    void ShowRecordset(const automation::Variant& result);
    void ShowTextResult(const automation::Variant& result);
    // The shown result gone, for a run that failed or was refused in its place, so that nothing
    // of an earlier run reads as its outcome: the grid lets its recordset go, the text box shows
    // empty, the long cells' lists start afresh, the next-result command is off, the result's
    // place in its list is 0, the counter and the row count read as without a result, and the
    // "general" panel is emptied where each result empties it. The window forgets the rest of
    // its result list itself.
    void ClearResult();
    bool gridShowsResult() const;
    // The value of the grid's field (from 1) in the current row, whole, in its own window.
    void showLongCell(int fieldNumber);

    // The record editor on the editable result, for the given alias; refused with a message when
    // the result is no single table's. The row count then follows the rows the editor left.
    void ShowZiRaDuviza(const std::string& editorAlias);
    void ShowRecordBrowser();

    // The result cells of the shown result: its blob files and whole long texts.
    ResultCells& resultCells() { return *resultCells_; }
    const ResultCells& resultCells() const { return *resultCells_; }
    // The blob files of the results carry this prefix from now on (the lists start afresh).
    void useCellFilePrefix(const std::string& prefix);

private:
    void showRowCount(const QString& text);
    // "Record Count: " and the rows of the recordset as the grid shows them.
    void showRecordCount(const ado::Recordset& shown);
    void openRecordTool(const char* entry, const std::function<void(const ProgramEntries&)>& open);

    ProgramContext& context_;
    Controls controls_;
    Habits habits_;
    EditableResult editable_;
    EntryOpener openEntry_;
    KeyReader readKeys_;
    std::unique_ptr<ResultCells> resultCells_;
};

}  // namespace tarnwick
