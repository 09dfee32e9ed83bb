#pragma once
// The record browser's controls at their design places, found by their names: the shared set of
// the record windows (the selection grid with the key chooser over it, the field grid, the bottom
// panel, the movable text box) with, in the bottom panel, the long-field list and the command
// buttons; and the BLOB/CLOB area (the type frame LongVarFrame with a name and a type
// box for each of up to kTypeRows long fields, and the image frame with its switch). Lengths are
// twips.

#include "records/record_window_controls.h"

#include <cstddef>
#include <vector>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QWidget;

namespace tarnwick {

class DataGrid;
class DraggableText;
class KeyChooser;
class ScrolledWindow;

class RecordBrowserControls {
public:
    static constexpr int kTypeRows = 6;

    // Builds the controls on the window, which owns them.
    explicit RecordBrowserControls(QWidget& window);

    DataGrid& SelectionGrid() const { return shared_.SelectionGrid(); }
    KeyChooser& Frame3() const { return shared_.Frame3(); }
    QTableWidget& Fg1() const { return shared_.Fg1(); }
    QFrame& Frame4() const { return shared_.Frame4(); }
    QLabel& BlobLabel() const { return *BlobLabel_; }
    QListWidget& LongVarListView() const { return *LongVarListView_; }
    QPushButton& cmdDragControl() const { return *cmdDragControl_; }
    QPushButton& CmdCopy() const { return *CmdCopy_; }
    QPushButton& CmdExit() const { return *CmdExit_; }
    QGroupBox& LongVarFrame() const { return *LongVarFrame_; }
    ScrolledWindow& LongVarScrollWin() const { return *LongVarScrollWin_; }
    QLineEdit& LongVarName(int index) const { return *LongVarName_.at(static_cast<std::size_t>(index)); }
    QComboBox& LongVarType(int index) const { return *LongVarType_.at(static_cast<std::size_t>(index)); }
    QPushButton& cmdLonVarOK() const { return *cmdLonVarOK_; }
    QPushButton& cmdLongVarCancel() const { return *cmdLongVarCancel_; }
    QGroupBox& ImageFrame() const { return *ImageFrame_; }
    QLabel& Image1() const { return *Image1_; }
    QPushButton& cmdSwitch() const { return *cmdSwitch_; }
    DraggableText& DragText1() const { return shared_.DragText1(); }

private:
    void buildBottomPanel(QWidget& window);
    void buildBlobArea(QWidget& window);

    RecordWindowControls shared_;
    QLabel* BlobLabel_ = nullptr;
    QListWidget* LongVarListView_ = nullptr;
    QPushButton* cmdDragControl_ = nullptr;
    QPushButton* CmdCopy_ = nullptr;
    QPushButton* CmdExit_ = nullptr;
    QGroupBox* LongVarFrame_ = nullptr;
    ScrolledWindow* LongVarScrollWin_ = nullptr;
    std::vector<QLineEdit*> LongVarName_;
    std::vector<QComboBox*> LongVarType_;
    QPushButton* cmdLonVarOK_ = nullptr;
    QPushButton* cmdLongVarCancel_ = nullptr;
    QGroupBox* ImageFrame_ = nullptr;
    QLabel* Image1_ = nullptr;
    QPushButton* cmdSwitch_ = nullptr;
};

}  // namespace tarnwick
