#pragma once
// The record editor's controls at their design places, found by their names: the selection
// grid with the key chooser over it, the "Choose Query Type" frame and "Define Restriction",
// the field grid with its in-cell edit box, the bottom panel (field type, query, the command
// buttons), the status bar and the movable text box. Lengths are twips.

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

    DataGrid& SelectionGrid() const { return *SelectionGrid_; }
    KeyChooser& Frame3() const { return *Frame3_; }
    QRadioButton& Option1() const { return *Option1_; }
    QRadioButton& Option2() const { return *Option2_; }
    QRadioButton& Option3() const { return *Option3_; }
    QCheckBox& Check1() const { return *Check1_; }
    QTableWidget& Fg1() const { return *Fg1_; }
    QLineEdit& txtEdit() const { return *txtEdit_; }
    QFrame& Frame4() const { return *Frame4_; }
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
    DraggableText& DragText1() const { return *DragText1_; }

private:
    void buildQueryTypeFrame(QWidget& window);
    void buildBottomPanel(QWidget& window);

    DataGrid* SelectionGrid_ = nullptr;
    KeyChooser* Frame3_ = nullptr;
    QRadioButton* Option1_ = nullptr;
    QRadioButton* Option2_ = nullptr;
    QRadioButton* Option3_ = nullptr;
    QCheckBox* Check1_ = nullptr;
    QTableWidget* Fg1_ = nullptr;
    QLineEdit* txtEdit_ = nullptr;
    QFrame* Frame4_ = nullptr;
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
    DraggableText* DragText1_ = nullptr;
};

}  // namespace tarnwick
