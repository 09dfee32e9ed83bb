#pragma once
// The windows' work on query results: disconnected copies of a recordset (all rows from the
// current one, or at most N, all fields or a named subset), binding a result to a grid and
// letting it go, saving the grid's result to a file or a table through the engine, and writing
// a text file.

#include <cstdint>
#include <memory>
#include <string>

namespace ado {
class Recordset;
}
namespace zelk {
class ITarnwick;
}

namespace tarnwick {

class DataGrid;
class ProgramContext;

// A disconnected copy of the rows from the source's current row to its end; fieldList names
// the fields to copy, in its order, separated by "," (empty: every field). The source is left
// at its end. A field that the source lacks raises.
std::shared_ptr<ado::Recordset> CopyRecordset(ado::Recordset& source, const std::string& fieldList);

// As CopyRecordset with at most rowLimit rows (0: none); the source stays on the last row
// copied.
std::shared_ptr<ado::Recordset> CopyRecordsetRows(ado::Recordset& source, std::int32_t rowLimit,
                                                  const std::string& fieldList);

// A copy that no longer shares its rows with the grid's recordset, for work on the engine
// thread: the rows that the filter lets through (all rows for an empty one), from the first.
std::shared_ptr<ado::Recordset> CopyForEngine(ado::Recordset& shown, const std::string& filter);

// CopyForEngine of the grid's result with the whole values of its long cells, as the database
// gave them: what a save or a copy of the result writes. The grid's shortened texts and cell
// keys never leave it.
std::shared_ptr<ado::Recordset> CopyGridResult(DataGrid& grid, const std::string& filter);

// The grid lets its recordset go, which is closed unless it is kept (the one about to be bound
// again).
void ReleaseGridResult(DataGrid& grid, const std::shared_ptr<ado::Recordset>& kept = nullptr);

// Binds the recordset to the grid and shows the grid; the previous result of the grid is
// closed (unless it is the one bound again).
void ShowRecordsetInGrid(DataGrid& grid, std::shared_ptr<ado::Recordset> recordset);

// The Save command of a query window: asks with the save dialog and saves the grid's rows to
// a table or a file through the engine. Nothing while the grid is hidden or shows no result;
// failures are shown, and the grid's recordset stays as it was.
void SaveGridResult(ProgramContext& context, DataGrid& grid, zelk::ITarnwick& engine);

// Writes the text and CR LF to the file, replacing it; a failure is shown.
void WriteTextFile(ProgramContext& context, const std::string& path, const std::string& text);

}  // namespace tarnwick
