#pragma once
// The record editor opened on a result grid, as the main window's and the database windows'
// "Zi RaDuviza" commands open it (their entry ShowRecordEditor).

#include "automation/collection.h"

#include <memory>
#include <string>

namespace tarnwick {

class DataGrid;
class ProgramContext;

// Shows the editor modally when it could bind to the grid's result, and unloads it. Failures
// of binding are raised to the caller, which shows them.
void ShowRecordEditor(ProgramContext& context, DataGrid& grid, std::shared_ptr<automation::Collection> keyFields,
                      const std::string& query, const std::string& alias, const std::string& table);

}  // namespace tarnwick
