/*
 * Opens the record editor or the record browser as a modal dialog that lives on the stack for the
 * length of the call.
 */
#include "records/record_editor_entry.h"

#include "records/dlg_do_zo_doreri.h"
#include "records/dlg_zi_ra_duviza.h"

#include "common/framework/program_context.h"
#include "common/results/result_cells.h"

namespace tarnwick {

void ShowRecordEditor(ProgramContext& context, DataGrid& grid, std::shared_ptr<automation::Collection> keyFields,
                      const std::string& query, const std::string& alias, const std::string& table) {
    DlgZiRaDuviza editor(context, context.frame());
    // The dialog is shown only when Init returns true, but Unload follows in both cases.
    if (editor.Init(context.engine(), grid, std::move(keyFields), query, alias, table)) editor.exec();
    editor.Unload();
}

void ShowRecordBrowser(ProgramContext& context, DataGrid& grid, std::shared_ptr<automation::Collection> keyFields,
                       const ResultCells& cells) {
    DlgDoZoDoreri browser(context, context.frame());
    browser.Init(grid, std::move(keyFields));
    // The blob and long text groups are handed over before Load, ahead of the dialog being shown.
    browser.SetBlobGroup(cells.BlobGroup(), cells.LongTextGroup());
    browser.Load();
    browser.exec();
}

}  // namespace tarnwick
