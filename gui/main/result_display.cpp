/*
 * Shows one result at a time, either a recordset in the grid or a text in the text box, and keeps
 * the status panels in step with it. ShowResult picks the form, and ClearResult returns to the
 * state without a result. The editable fields are references into the owning window, so what is
 * written here is seen there at once. The record tools first pass a refusal check, then
 * openRecordTool reads the key columns and hands them to the program's entry.
 */
#include "main/result_display.h"

#include "main/program_entries.h"

#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/helpers/single_table_query.h"
#include "common/results/data_grid.h"
#include "common/results/long_value_display.h"
#include "common/results/recordset_utilities.h"

#include "ado/recordset.h"
#include "automation/vb_number.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>

namespace tarnwick {

ResultDisplay::ResultDisplay(ProgramContext& context, Controls controls, Habits habits, EditableResult editable,
                             EntryOpener openEntry, KeyReader readKeys, std::string cellFilePrefix)
    : context_(context),
      controls_(std::move(controls)),
      habits_(std::move(habits)),
      editable_(editable),
      openEntry_(std::move(openEntry)),
      readKeys_(std::move(readKeys)),
      resultCells_(std::make_unique<ResultCells>(std::move(cellFilePrefix))) {
    // The grid gets a bare pointer while this object owns the cells, so the pointer must be
    // renewed whenever the cells are replaced.
    controls_.grid.setResultCells(resultCells_.get());
}

void ResultDisplay::useCellFilePrefix(const std::string& prefix) {
    // The assignment destroys the old cells while the grid still holds their address, so
    // setResultCells has to follow directly. References taken earlier from resultCells() end here
    // too.
    resultCells_ = std::make_unique<ResultCells>(prefix);
    controls_.grid.setResultCells(resultCells_.get());
}

void ResultDisplay::showRowCount(const QString& text) { controls_.statusPanel("RowCount").setText(text); }

void ResultDisplay::showRecordCount(const ado::Recordset& shown) {
    showRowCount(QString("Record Count: %1").arg(shown.recordCount()));
}

void ResultDisplay::ShowResult(const automation::Variant& result) {
    const bool recordset = IsRecordsetResult(result);
    // Index 0 counts as the first result because the window may set its index to 1 after the first
    // one is shown. From index 2 on, the noted alias and table stay as they were.
    if (editable_.resultIndex == 0 || editable_.resultIndex == 1)
        NoteEditableResult(recordset, editable_.query, editable_.alias, editable_.table);
    if (habits_.clearsGeneralPanel) controls_.statusPanel("general").clear();
    if (!recordset) {
        ShowTextResult(result);
        showRowCount(habits_.noRecordCountText);
        return;
    }
    ShowRecordset(result);
    const ado::Recordset& shown = *result.object<ado::Recordset>();
    // Without the habit the count is written for any recordset; with it, a recordset that is not
    // open leaves the row count panel untouched.
    if (!habits_.countsOpenRecordsetsOnly || shown.state() == ado::adStateOpen) showRecordCount(shown);
}

void ResultDisplay::ClearResult() {
    ReleaseGridResult(controls_.grid);
    resultCells_->Drop();
    controls_.text.clear();
    controls_.text.setVisible(true);
    controls_.grid.setVisible(false);
    if (controls_.list) controls_.list->setVisible(false);
    controls_.relayout();
    // Written through the reference into the window's own index, so the next result shown counts
    // as a first one again.
    editable_.resultIndex = 0;
    controls_.nextResult.setEnabled(false);
    controls_.statusPanel("ResCount").setText("Result Count:");
    showRowCount(habits_.noRecordCountText);
    if (habits_.clearsGeneralPanel) controls_.statusPanel("general").clear();
}

void ResultDisplay::ShowTextResult(const automation::Variant& result) {
    const std::string text = result.textOrEmpty();
    // A number reads as affected rows in either window, so 5 becomes "5 rows affected". The string
    // "12" does so only where numericTextCountsRows is set, and stays "12" elsewhere. The isString
    // test guards the dereference of stringValue.
    const bool rowCount = result.isNumberKind() || (habits_.numericTextCountsRows && result.isString() &&
                                                    automation::IsNumeric(*result.stringValue()));
    controls_.text.setPlainText(QString::fromStdString(rowCount ? text + " rows affected" : text));
    controls_.text.setVisible(true);
    controls_.grid.setVisible(false);
    if (controls_.list) controls_.list->setVisible(false);
    // The layout is redone after the visibility changes, because it depends on which of the
    // controls now shows.
    controls_.relayout();
}

void ResultDisplay::ShowRecordset(const automation::Variant& result) {
    std::shared_ptr<ado::Recordset> recordset = result.object<ado::Recordset>();
    // the grid never edits its cells, so the long columns need no lock of their own
    if (!LongColumnNames(*recordset).empty()) resultCells_->PrepareLongFields(context_, *recordset);
    ShowRecordsetInGrid(controls_.grid, std::move(recordset));
    controls_.text.setVisible(false);
    if (controls_.list) controls_.list->setVisible(false);
    controls_.relayout();
}

bool ResultDisplay::gridShowsResult() const { return controls_.grid.isVisibleTo(&controls_.form); }

void ResultDisplay::showLongCell(int fieldNumber) {
    ShowLongCellValue(context_, controls_.grid, fieldNumber, resultCells_->LongTextGroup().get());
}

void ResultDisplay::ShowZiRaDuviza(const std::string& editorAlias) {
    // An empty refusal text means that the editor may open; any other text is shown to the user as
    // it is.
    if (const std::string refusal = RecordEditorRefusal(gridShowsResult(), editable_.query); !refusal.empty()) {
        context_.userInterface().message(refusal);
        return;
    }
    // The lambda refers to this call's locals, so the opener has to run it before returning and
    // must not keep it for later.
    openRecordTool("ShowRecordEditor", [&](const ProgramEntries& entries) {
        entries.ShowRecordEditor(context_, controls_.grid, editable_.keyFields, editable_.query, editorAlias,
                                 editable_.table);
    });
    // the editor's statements deleted or added rows of the shown result
    if (const std::shared_ptr<ado::Recordset>& shown = controls_.grid.dataSource(); ado::isOpen(shown))
        showRecordCount(*shown);
}

void ResultDisplay::ShowRecordBrowser() {
    const std::string refusal =
        RecordBrowserRefusal(gridShowsResult(), editable_.query, controls_.grid.dataSource().get());
    if (!refusal.empty()) {
        context_.userInterface().message(refusal);
        return;
    }
    openRecordTool("ShowRecordBrowser", [&](const ProgramEntries& entries) {
        entries.ShowRecordBrowser(context_, controls_.grid, editable_.keyFields, *resultCells_);
    });
}

// The key columns of the result's table read under the busy cursor, then the tool of that entry.
void ResultDisplay::openRecordTool(const char* entry, const std::function<void(const ProgramEntries&)>& open) {
    // The key columns are read inside the opener's callback, so a missing entry costs no read.
    openEntry_(entry, [&](const ProgramEntries& entries) {
        {
            // The inner block ends the busy cursor before the tool opens; otherwise it would last
            // as long as a modal editor stays open.
            HourGlassOn2 busy(context_.screenPointer());
            busy.SetForm(&controls_.form, nullptr);
            // Stored before open runs, because the tools' lambdas pass keyFields on from this
            // field. If the read throws, the tool is not opened.
            editable_.keyFields = readKeys_();
        }
        open(entries);
    });
}

}  // namespace tarnwick
