/*
 * Runs the filter and the sort of a result grid. Each command takes text from a dialog, sets it on
 * the very recordset the grid shows, and binds the grid again so that it displays the changed
 * view. The earlier setting is read before the change, because the catch branches need it to put
 * the recordset back before they show a message.
 */
#include "common/results/result_grid_commands.h"

#include "common/dialogs/dlg_filter_sort.h"
#include "common/framework/program_context.h"
#include "common/results/data_grid.h"

#include "ado/recordset.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace tarnwick {
namespace {

QStringList fieldNames(const ado::Recordset& recordset) {
    QStringList names;
    for (std::size_t i = 0; i < recordset.fields().count(); ++i)
        names << QString::fromStdString(recordset.fields().item(i).name());
    return names;
}

// isVisibleTo asks only whether the grid is hidden within its window, so a grid in a window that
// is itself not on screen still counts.
bool showsResult(const DataGrid& grid) { return grid.isVisibleTo(grid.window()) && grid.dataSource(); }

// The grid's recordset bound again after its view changed, on its first row.
void rebind(DataGrid& grid, const std::shared_ptr<ado::Recordset>& recordset) {
    // A filter that matches nothing leaves a record count of 0, and ADO raises an error for
    // moveFirst on an empty recordset.
    if (!recordset->bof() && recordset->recordCount() > 0) recordset->moveFirst();
    grid.setDataSource(nullptr);
    grid.setDataSource(recordset);
}

// The text of the dialog without blanks and line breaks at its ends; quoted values inside it
// keep their blanks.
std::string dialogText(const FieldTextDialog& dialog) { return dialog.Text1().toPlainText().trimmed().toStdString(); }

}  // namespace

void FilterGridResult(ProgramContext& context, DataGrid& grid, QLabel& rowCountPanel, const char* refusal) {
    if (!showsResult(grid)) return;
    const std::shared_ptr<ado::Recordset> recordset = grid.dataSource();
    DlgFilter& dialog = context.defaultInstance<DlgFilter>();
    dialog.setFieldNames(fieldNames(*recordset));
    dialog.exec();
    if (!dialog.ok) return;
    const std::string filter = dialogText(dialog);
    const std::string previous = recordset->filter().textOrEmpty();
    try {
        if (filter.empty())
            recordset->clearFilter();
        else
            recordset->setFilter(filter);
        // Rebinding stands inside the try too, so an error that appears only while rows are
        // fetched also restores the old filter.
        rebind(grid, recordset);
        rowCountPanel.setText(QString("Record Count: %1").arg(recordset->recordCount()));
    } catch (const std::exception&) {
        try {
            // An ADO recordset without a filter reports adFilterNone, whose value is 0, so "0"
            // means no filter here and not a condition to set again.
            if (previous.empty() || previous == "0")
                recordset->clearFilter();
            else
                recordset->setFilter(previous);
        } catch (const std::exception&) {
        }
        context.userInterface().message(refusal);
    }
}

void SortGridResult(ProgramContext& context, DataGrid& grid) {
    if (!showsResult(grid)) return;
    const std::shared_ptr<ado::Recordset> recordset = grid.dataSource();
    DlgSort& dialog = context.defaultInstance<DlgSort>();
    dialog.setFieldNames(fieldNames(*recordset));
    // The dialog instance is shared between calls, so the option is set at each opening, whatever
    // the last use left.
    dialog.Option1().setChecked(true);
    dialog.exec();
    if (!dialog.ok) return;
    const std::string previous = recordset->sort();
    try {
        // Blank text needs no branch of its own here, since an empty Sort string is how ADO
        // returns to the delivered order.
        recordset->setSort(dialogText(dialog));
        rebind(grid, recordset);
    } catch (const std::exception&) {
        try {
            recordset->setSort(previous);
        } catch (const std::exception&) {
        }
        context.userInterface().message("Invalid order clause. Setting sort failed.");
    }
}

}  // namespace tarnwick
