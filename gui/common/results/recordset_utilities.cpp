/*
 * Takes copies of results that can be worked on apart from the grid, swaps the recordset a grid
 * shows, and writes results and texts out. A save goes from SaveGridResult to saveChoice, which
 * hands the engine a copy from CopyGridResult: CopyForEngine's rows with the whole long values put
 * back. Binding a result first goes through ReleaseGridResult, which closes the former recordset
 * once the grid has let it go.
 */
#include "common/results/recordset_utilities.h"

#include "common/dialogs/result_dialogs.h"
#include "common/framework/program_context.h"
#include "common/results/data_grid.h"
#include "common/results/result_cells.h"
#include "common/store/ado_helpers.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/file_replacement.h"
#include "zelk/recordset_copy.h"
#include "zelk/tarnwick.h"

#include <memory>

namespace tarnwick {
namespace {

void saveChoice(ProgramContext& context, DataGrid& grid, zelk::ITarnwick& engine, const SaveResultChoice& choice) {
    // The copy is made before the engine call starts, so the work inside the call never touches
    // the grid's own recordset.
    std::shared_ptr<ado::Recordset> copy = CopyGridResult(grid, {});
    std::string message;
    const bool saved = context.engineCall().run(grid.window(), "Saving the result", [&] {
        if (choice.saveAsTable) return engine.SaveRecordsetToTable(copy, choice.tableName, message);
        engine.SaveRecordsetToFile(copy, choice.filename, choice.supl);
        return true;  // the engine reports a file kind it cannot write itself
    });
    if (!saved) context.userInterface().message(message);
}

void writeWhole(const std::string& path, const std::string& text) {
    automation::FileReplacement file(path);
    file.write(text);
    file.write("\r\n");
    // The replacement comes last, after both the text and its line end have been written.
    file.replaceExisting();
}

}  // namespace

std::shared_ptr<ado::Recordset> CopyRecordset(ado::Recordset& source, const std::string& fieldList) {
    return zelk::CloneRecordset(source, fieldList);
}

std::shared_ptr<ado::Recordset> CopyRecordsetRows(ado::Recordset& source, std::int32_t rowLimit,
                                                  const std::string& fieldList) {
    return zelk::CloneRecordsetTop(source, rowLimit, fieldList);
}

std::shared_ptr<ado::Recordset> CopyForEngine(ado::Recordset& shown, const std::string& filter) {
    // Filter and position are set on a clone, so the shown recordset keeps its own. The rewind
    // follows the filter because CloneRecordset copies from the current row onwards.
    std::shared_ptr<ado::Recordset> clone = shown.clone();
    if (!filter.empty()) clone->setFilter(filter);
    RewindRecordset(*clone);
    std::shared_ptr<ado::Recordset> copy = zelk::CloneRecordset(*clone, {});
    clone->close();
    return copy;
}

std::shared_ptr<ado::Recordset> CopyGridResult(DataGrid& grid, const std::string& filter) {
    // The grid must have a recordset here, as it is dereferenced unchecked; SaveGridResult tests
    // for it beforehand.
    std::shared_ptr<ado::Recordset> copy = CopyForEngine(*grid.dataSource(), filter);
    if (const ResultCells* cells = grid.resultCells()) cells->RestoreWholeValues(*copy);
    return copy;
}

void ReleaseGridResult(DataGrid& grid, const std::shared_ptr<ado::Recordset>& kept) {
    // This local reference keeps the recordset alive after the grid drops it, so that it can be
    // closed once nothing shows it. If both it and kept are null, they are equal and nothing is
    // closed.
    std::shared_ptr<ado::Recordset> previous = grid.dataSource();
    grid.setDataSource(nullptr);
    if (previous != kept) CloseAdoObject(previous);
}

void ShowRecordsetInGrid(DataGrid& grid, std::shared_ptr<ado::Recordset> recordset) {
    // This must run before the move below, while recordset still names the one to spare.
    ReleaseGridResult(grid, recordset);
    grid.setVisible(true);
    grid.setDataSource(std::move(recordset));
    grid.repaint();
    if (QWidget* parent = grid.parentWidget()) parent->repaint();
}

void SaveGridResult(ProgramContext& context, DataGrid& grid, zelk::ITarnwick& engine) {
    // isVisibleTo asks whether the grid is hidden within its window, whatever the state of the
    // window itself.
    if (!grid.isVisibleTo(grid.window()) || !grid.dataSource()) return;
    const SaveResultChoice choice = resultDialogsOf(context).AskSaveResult(grid.window());
    if (!choice.ok) return;
    try {
        saveChoice(context, grid, engine, choice);
    } catch (const automation::EngineError& error) {
        context.userInterface().message(error.description());
    } catch (const std::exception& error) {
        context.userInterface().message(error.what());
    }
}

void WriteTextFile(ProgramContext& context, const std::string& path, const std::string& text) {
    // Only engine errors are shown here; other exceptions pass on to the caller.
    try {
        writeWhole(path, text);
    } catch (const automation::EngineError& error) {
        context.userInterface().message(error.description());
    }
}

}  // namespace tarnwick
