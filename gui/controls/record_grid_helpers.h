#pragma once
// A flex grid (QTableWidget) as a one-record form: one row per field of the current record
// that is not a long field, with the field name (column 0), the value as text (1), a check
// picture (2, the record editor's) and the field's type text (3, hidden, written in mode "W").
// The record editor edits a value in a line edit laid over its cell. The procedures keep no
// state of their own: the caller passes the grid, the recordset, its loaded values and its
// record of the long fields left out.

#include "controls/record_grid_layout.h"

#include "ado/field.h"
#include "ado/recordset.h"
#include "automation/collection.h"
#include "ui/user_interface.h"

#include <QPixmap>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QFontMetricsF;
class QLineEdit;
class QTableWidget;

namespace tarnwick {

// Item data roles of the record grids: a row's check state (kept on its column-2 cell) and the
// alignment of a cell's picture.
inline constexpr int kCheckStateRole = Qt::UserRole + 1;
inline constexpr int kPictureAlignmentRole = Qt::UserRole + 2;

// The type text of a field, as the record tools describe it.
using FieldDescriber = std::function<std::string(const ado::Field&)>;

// Fills the rows from the current record ("R" the record browser, "W" the record editor) and
// refills loadedValues with each row's value text. With report set, records the long fields
// left out and, in mode "W", shows which they are and that a filter was removed. False for an
// empty recordset. Failures of the recordset reach the caller.
bool FillRecordRows(std::vector<std::string>& loadedValues, ado::Recordset& recordset, QTableWidget& grid,
                    std::string_view mode, bool report, const FieldDescriber& describe, OmittedLongFieldReport& omitted,
                    ui::UserInterface& userInterface);

// Fits the grid's height to its rows (or makes room for a bar), sets the column widths and
// clears every check; valueWidth receives the width left for the value column, in twips.
void SetRecordGridLayout(QTableWidget& grid, bool showCheck, float& valueWidth);

// Shows the check column (each row's picture by its check state, copied into checks) or hides it.
void SetCheckColumn(QTableWidget& grid, bool showCheck, float valueWidth, const QPixmap& checked,
                    const QPixmap& unchecked, std::vector<std::int16_t>* checks);

// The cell's text; "" outside the grid. Writing outside the grid does nothing.
QString GetGridCell(const QTableWidget& grid, int row, int column);
void SetGridCell(QTableWidget& grid, int row, int column, const QString& text);

// Opens the edit box over the current value cell with the caret where the click at clickX
// (twips, grid coordinates) fell; widths are measured in the edit box's font.
void BeginCellEdit(QTableWidget& grid, QLineEdit& edit, float clickX);
// Writes a changed edit into the current row's value cell and hides the edit box.
void CommitCellEdit(QTableWidget& grid, QLineEdit& edit);
// Esc closes the edit box; Up and Down move the current row. True when the row moved.
bool CellEditKeyDown(QTableWidget& grid, QLineEdit& edit, int key, Qt::KeyboardModifiers shift);

// The 1-based caret index nearest to x in text as the metrics draw it.
std::size_t CaretIndexAt(const QString& text, float x, const QFontMetricsF& metrics);

// A column's width in twips (0: hidden), as the flex grid's ColWidth.
float ColumnWidth(const QTableWidget& grid, int column);
void SetColumnWidth(QTableWidget& grid, int column, float twips);

}  // namespace tarnwick
