#pragma once
// The controls that the record browser and the record editor share, at the places each window's
// design gives: the "Select Record" heading with the selection grid and the key chooser over
// them, the "Fields" caption with the field grid, the bottom panel and the movable text box. Each
// window adds its own controls between these steps, so that they stack in the window's order.
// Lengths are twips.

#include "records/key_chooser.h"

#include "common/framework/form_conventions.h"

class QFrame;
class QTableWidget;
class QWidget;

namespace tarnwick {

class DataGrid;
class DraggableText;

// Where a window places the shared controls.
struct RecordWindowDesign {
    TwipRect heading;
    TwipRect selectionGrid;
    QString explanation;
    KeyChooserLayout chooser;
    TwipRect fieldsCaption;
    int fieldColumns = 2;
    TwipRect fieldGrid;
    TwipRect bottomPanel;
    TwipRect dragText;
};

class RecordWindowControls {
public:
    explicit RecordWindowControls(RecordWindowDesign design) : design_(std::move(design)) {}

    // The heading, the selection grid and the key chooser that covers the heading.
    void addSelection(QWidget& window);
    // The "Fields" caption and the field grid.
    void addFieldGrid(QWidget& window);
    // The bottom panel, empty.
    QFrame& addBottomPanel(QWidget& window);
    // The movable text box at its home.
    void addDragText(QWidget& window);

    DataGrid& SelectionGrid() const { return *SelectionGrid_; }
    KeyChooser& Frame3() const { return *Frame3_; }
    QTableWidget& Fg1() const { return *Fg1_; }
    QFrame& Frame4() const { return *Frame4_; }
    DraggableText& DragText1() const { return *DragText1_; }

private:
    RecordWindowDesign design_;
    DataGrid* SelectionGrid_ = nullptr;
    KeyChooser* Frame3_ = nullptr;
    QTableWidget* Fg1_ = nullptr;
    QFrame* Frame4_ = nullptr;
    DraggableText* DragText1_ = nullptr;
};

}  // namespace tarnwick
