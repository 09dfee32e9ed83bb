#pragma once
// Layout shared by the record windows (the record editor and the record browser) and the blob
// tools' dialogs: labels, a pop-up
// frame of command buttons placed next to the button that opens it, the selection grid that
// shows only the key columns of the result, and narrowing that grid to its columns. Lengths
// are twips.

#include "automation/collection.h"
#include "common/framework/form_conventions.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace ado {
class Recordset;
}

namespace tarnwick {

class DataGrid;

// A label of the window's design: named, with its caption, at its place in the parent.
QLabel& AddLabel(QWidget& parent, const char* name, const QString& caption, const TwipRect& place);

// Moves the control down by d twips (up for a negative d).
void MoveDownBy(QWidget& control, float d);

// The field grid of a record window grown by the room left on the window's screen: 0.95 x the
// screen's height minus the window's height (negative when the window is taller). Its height
// before, which the window's fitting starts from.
float GrowFieldGridToScreen(QWidget& window, QTableWidget& grid);
// The window fitted to its field grid, whose height changed by d twips: the controls below the
// grid move down by d, the window's height changes by d, and the window is centred on its
// screen.
void FitWindowToFieldGrid(QWidget& window, float d, std::initializer_list<QWidget*> below);

// A hidden pop-up frame of the window, 1815 twips wide, whose buttons (control name, caption)
// stand top to bottom, 1575 x 375 twips each and 480 twips apart.
QFrame& AddPopupFrame(QWidget& window, const char* name, const std::vector<std::pair<const char*, QString>>& buttons);
// The window's field grid "Fg1": headerless, read-only, one row chosen at a time, unwrapped.
QTableWidget& AddFieldGrid(QWidget& window, int columns, const TwipRect& place);

// The button of that name in a pop-up frame.
QPushButton& PopupButton(const QFrame& frame, const char* name);

// Moves the frame (a direct child of the window) next to the control, whose place is summed
// up through its containers: "above" puts the frame's bottom at the control's top, "below" its
// top at the control's bottom, "bottom-lineup" lines the bottoms up, "top-lineup" (and any
// other word) the tops; the left edges line up. The frame comes to the front, shown.
void PlacePopupFrame(QWidget& frame, const QWidget& control, std::string_view position);

// The room that the grid's first visible column leaves to its right and below its top
// (260 twips less wide when the rows need a scroll bar); with shrink, a grid wider than its
// visible columns is narrowed to them.
void FitGridWidth(DataGrid& grid, float& widthLeft, float& heightLeft, bool shrink);

// The selection grid bound to the recordset, showing exactly the key columns (names compared
// without regard to case), back at its home size and then narrowed to those columns.
void BindSelectionGrid(DataGrid& grid, std::shared_ptr<ado::Recordset> recordset,
                       const automation::Collection& keyFields, float homeWidth, float homeHeight);

}  // namespace tarnwick
