#include "records/record_window_controls.h"

#include "records/drag_tools.h"
#include "records/record_window_layout.h"

#include "common/framework/placed_controls.h"
#include "common/results/data_grid.h"
#include "controls/draggable_text.h"

#include <QFrame>
#include <QLabel>
#include <QTableWidget>

namespace tarnwick {

void RecordWindowControls::addSelection(QWidget& window) {
    QLabel& heading = AddLabel(window, "Label2", "Select Record", design_.heading);
    SelectionGrid_ = &addControl<DataGrid>(window, "SelectionGrid");
    setTwipGeometry(*SelectionGrid_, design_.selectionGrid);
    // the key columns are known by their names, the rows by their keys: a key cut short (a
    // moment without its time) would make rows look alike
    SelectionGrid_->setHeadersShownWhole(true);
    SelectionGrid_->setValuesShownWhole(true);
    Frame3_ = new KeyChooser(window, design_.explanation, design_.chooser);
    Frame3_->coverHeading(heading);
}

void RecordWindowControls::addFieldGrid(QWidget& window) {
    AddLabel(window, "Label1", "Fields", design_.fieldsCaption);
    Fg1_ = &AddFieldGrid(window, design_.fieldColumns, design_.fieldGrid);
}

QFrame& RecordWindowControls::addBottomPanel(QWidget& window) {
    Frame4_ = &addControl<QFrame>(window, "Frame4");
    setTwipGeometry(*Frame4_, design_.bottomPanel);
    return *Frame4_;
}

void RecordWindowControls::addDragText(QWidget& window) { DragText1_ = &AddDragText(window, design_.dragText); }

}  // namespace tarnwick
