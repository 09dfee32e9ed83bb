#pragma once
// The filter and sort commands of a query window's result grid: the shared filter or sort
// dialog, filled with the result's field names, then the recordset's Filter or Sort and the
// grid bound again. Nothing while the grid is hidden or shows no result.

class QLabel;

namespace tarnwick {

class DataGrid;
class ProgramContext;

// The main window's and a database window's words for a filter the recordset refuses.
inline constexpr const char* kFilterRefused = "Invalid condition. Setting filer failed.";
inline constexpr const char* kFilterConditionRefused = "Invalid filter condition. Setting filer failed.";

// After OK the trimmed filter text filters the result (a blank one removes the filter) and the
// row-count panel reads "Record Count: " and the rows shown. A condition the recordset refuses
// shows the refusal message and leaves the result as it was.
void FilterGridResult(ProgramContext& context, DataGrid& grid, QLabel& rowCountPanel,
                      const char* refusal = kFilterRefused);

// After OK the trimmed order text sorts the result (a blank one restores the delivered order).
// An order the recordset refuses shows "Invalid order clause. Setting sort failed." and leaves
// the result as it was.
void SortGridResult(ProgramContext& context, DataGrid& grid);

}  // namespace tarnwick
