#pragma once
// The record tools opened on a result grid, as the main window's and the database windows'
// commands open them: the record editor (their entry ShowRecordEditor) and the record browser
// (ShowRecordBrowser).

#include "automation/collection.h"

#include <memory>
#include <string>

namespace tarnwick {

class DataGrid;
class ProgramContext;
class ResultCells;

// Shows the editor modally when it could bind to the grid's result, and unloads it. Failures
// of binding are raised to the caller, which shows them.
void ShowRecordEditor(ProgramContext& context, DataGrid& grid, std::shared_ptr<automation::Collection> keyFields,
                      const std::string& query, const std::string& alias, const std::string& table);

// Shows the browser modally on the grid's result, with the window's blob files and whole long
// texts, and unloads it.
void ShowRecordBrowser(ProgramContext& context, DataGrid& grid, std::shared_ptr<automation::Collection> keyFields,
                       const ResultCells& cells);

}  // namespace tarnwick
