#pragma once
// The record editor's controls at their design places, found by their names: the shared set of
// the record windows (the selection grid with the key chooser over it, the field grid, the bottom
// panel, the movable text box) with the "Choose Query Type" frame and "Define Restriction", the
// field grid's in-cell edit box, in the bottom panel the field type, the query and the command
// buttons, and the status bar. Lengths are twips.

#include "records/record_window_controls.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableWidget;
class QWidget;

namespace tarnwick {

class DataGrid;
class DraggableText;
class KeyChooser;

class RecordEditorControls {
public:
    // Builds the controls on the window, which owns them.
    explicit RecordEditorControls(QWidget& window);

    DataGrid& SelectionGrid() const { return shared_.SelectionGrid(); }
    KeyChooser& Frame3() const { return shared_.Frame3(); }
    QRadioButton& Option1() const { return *Option1_; }
    QRadioButton& Option2() const { return *Option2_; }
    QRadioButton& Option3() const { return *Option3_; }
    QCheckBox& Check1() const { return *Check1_; }
    QTableWidget& Fg1() const { return shared_.Fg1(); }
    QLineEdit& txtEdit() const { return *txtEdit_; }
    QFrame& Frame4() const { return shared_.Frame4(); }
    QPlainTextEdit& Text1() const { return *Text1_; }
    QLineEdit& Text2() const { return *Text2_; }
    QPushButton& cmdDragControl() const { return *cmdDragControl_; }
    QPushButton& cmdPaste() const { return *cmdPaste_; }
    QPushButton& cmdCopy() const { return *cmdCopy_; }
    QPushButton& CmdUpdateQuery() const { return *CmdUpdateQuery_; }
    QPushButton& cmdExecute() const { return *cmdExecute_; }
    QPushButton& cmdExit() const { return *cmdExit_; }
    QStatusBar& StatusBar1() const { return *StatusBar1_; }
    QLabel& StatusPanel(int index) const { return *(index == 1 ? Panel1_ : Panel2_); }
    DraggableText& DragText1() const { return shared_.DragText1(); }

private:
    void buildQueryTypeFrame(QWidget& window);
    void buildBottomPanel(QWidget& window);

    RecordWindowControls shared_;
    QRadioButton* Option1_ = nullptr;
    QRadioButton* Option2_ = nullptr;
    QRadioButton* Option3_ = nullptr;
    QCheckBox* Check1_ = nullptr;
    QLineEdit* txtEdit_ = nullptr;
    QPlainTextEdit* Text1_ = nullptr;
    QLineEdit* Text2_ = nullptr;
    QPushButton* cmdDragControl_ = nullptr;
    QPushButton* cmdPaste_ = nullptr;
    QPushButton* cmdCopy_ = nullptr;
    QPushButton* CmdUpdateQuery_ = nullptr;
    QPushButton* cmdExecute_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
    QStatusBar* StatusBar1_ = nullptr;
    QLabel* Panel1_ = nullptr;
    QLabel* Panel2_ = nullptr;
};

}  // namespace tarnwick
