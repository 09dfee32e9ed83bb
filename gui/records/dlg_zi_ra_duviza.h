#pragma once
// "ZI RaDuviza", the record editor: edits the rows of a result that comes from one table of
// one alias, one record at a time, and writes each change back as an UPDATE, DELETE or INSERT
// statement that the user sees (and may edit) before "Execute" runs it; the executed change is
// then shown in the result itself. The editor works on the caller's own recordset: the record
// current there is the record shown first, its filter is removed while the editor is open and
// put back on close, and after an execution the caller's grid is bound to it again.
//
// The window's parts: dlg_zi_ra_duviza.cpp (controls, Init, loading, closing),
// record_editor_fields.cpp (record change, field rows, in-cell edit, key chooser, statement),
// record_editor_execute.cpp (Execute) and record_editor_tools.cpp (copy and paste).

#include "records/editor_statement_model.h"

#include "common/framework/dialog_form.h"
#include "controls/record_grid_layout.h"

#include "automation/collection.h"
#include "automation/variant.h"

#include <QPixmap>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace ado {
class Recordset;
}
namespace zelk {
class ITarnwick;
}

namespace tarnwick {

class DataGrid;
class DragTools;
class DraggableText;
class KeyChooser;

class DlgZiRaDuviza : public DialogForm {
public:
    DlgZiRaDuviza(ProgramContext& context, QWidget* parent);
    ~DlgZiRaDuviza() override;

    // Binds the editor to the caller's result grid and loads it; false (nothing loaded, a
    // message shown) when the alias's source cannot be edited here. Text sources allow
    // inserts only, workbooks no deletes. Failures reading the source's kind are raised.
    bool Init(std::shared_ptr<zelk::ITarnwick> con, DataGrid& InParentDataGrid,
              std::shared_ptr<automation::Collection> InKeyFields, const std::string& InQuery,
              const std::string& InEzDbAlias, const std::string& InTable);
    // Puts the caller's recordset back (its bookmark and filter, or, after an execution, binds
    // the caller's grid to it again) and lets go of it. Runs once; nothing before loading.
    void Unload();

    // The in-cell edit box has the focus.
    bool GridEditOn = false;
    bool ShowCheck = false;
    QPixmap CheckOnImg;
    QPixmap CheckOffImg;

    // How the editor beeps; the system's by default.
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    // Controls, by their names.
    DataGrid& SelectionGrid() const { return *SelectionGrid_; }
    KeyChooser& Frame3() const { return *Frame3_; }
    QRadioButton& Option1() const { return *Option1_; }
    QRadioButton& Option2() const { return *Option2_; }
    QRadioButton& Option3() const { return *Option3_; }
    QCheckBox& Check1() const { return *Check1_; }
    QTableWidget& Fg1() const { return *Fg1_; }
    QLineEdit& txtEdit() const { return *txtEdit_; }
    QPlainTextEdit& Text1() const { return *Text1_; }
    QLineEdit& Text2() const { return *Text2_; }
    QFrame& Frame4() const { return *Frame4_; }
    DraggableText& DragText1() const { return *DragText1_; }
    QLabel& StatusPanel(int index) const { return *(index == 1 ? Panel1_ : Panel2_); }
    const DragTools& dragTools() const { return *dragTools_; }

    // The value texts of the record as shown when it was loaded (or last executed).
    const std::vector<std::string>& LoadedValues() const { return loadedValues_; }
    bool Executed() const { return executed_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // --- controls and loading (dlg_zi_ra_duviza.cpp)
    void buildControls();
    void buildQueryTypeFrame();
    void buildBottomPanel();
    void connectControls();
    void Form_Load();
    void layOutKeyChooser();
    void fitWindowToGrid(float designHeight);
    void BindSelectionGrid();
    void RestoreParentRecordset();
    void ReleaseObject();
    void showError(const std::exception& error);

    // --- record and field rows (record_editor_fields.cpp)
    void ShowSelectedRecord();
    void selectionMoved();
    void ShowCurrentRow();
    void Fg1_Click();
    bool CanEditValueCell();
    void MyStopGridEdit();
    bool txtEditKey(QKeyEvent& event);
    void SwitchGridCheck();
    void MySetColumnWidth();
    void MySetW1_W2();
    void ApplyChosenKeys(const QStringList& keys);
    void Check1_Changed();
    void chooseQueryType(QueryType type);
    void queryTypeClicked(QueryType type);
    void ShowQueryType(QueryType type);
    void RefreshStatement();
    void showStatementFailure(const std::exception& error);
    void syncModel();
    void setStatus(const std::string& text);
    void beep() const;

    // --- execution (record_editor_execute.cpp)
    void cmdExecute_Click();
    void ResetLoadedValues();
    std::shared_ptr<ado::Recordset> readRows(const std::string& select);

    // --- copy and paste (record_editor_tools.cpp)
    void buildToolFrames();
    void copyToClipboard(const QString& text);
    void pasteText(const QString& text);

    // controls
    DataGrid* SelectionGrid_ = nullptr;
    KeyChooser* Frame3_ = nullptr;
    QGroupBox* Frame1_ = nullptr;
    QRadioButton* Option1_ = nullptr;
    QRadioButton* Option2_ = nullptr;
    QRadioButton* Option3_ = nullptr;
    QCheckBox* Check1_ = nullptr;
    QTableWidget* Fg1_ = nullptr;
    QLineEdit* txtEdit_ = nullptr;
    DraggableText* DragText1_ = nullptr;
    QFrame* Frame4_ = nullptr;
    QPlainTextEdit* Text1_ = nullptr;
    QLineEdit* Text2_ = nullptr;
    QPushButton* cmdDragControl_ = nullptr;
    QPushButton* cmdPaste_ = nullptr;
    QPushButton* cmdCopy_ = nullptr;
    QPushButton* CmdUpdateQuery_ = nullptr;
    QPushButton* cmdExecute_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
    QFrame* FrameCopy_ = nullptr;
    QFrame* FramePaste_ = nullptr;
    QLabel* Panel1_ = nullptr;
    QLabel* Panel2_ = nullptr;
    DragTools* dragTools_ = nullptr;

    // state
    std::shared_ptr<zelk::ITarnwick> Engine;
    DataGrid* ParentGrid = nullptr;
    std::shared_ptr<ado::Recordset> EditRecordset;
    std::shared_ptr<automation::Collection> KeyFields;
    std::string TableName;
    std::string AliasName;
    std::string DbmsName;
    std::string Query;
    std::vector<std::string> loadedValues_;
    std::vector<std::int16_t> rowChecks_;
    std::unique_ptr<EditorStatementModel> model_;
    OmittedLongFieldReport longFields_;
    std::string LongFieldNames;
    std::shared_ptr<ado::Recordset> ShadowRecordset;
    automation::Variant SavedBookmark;
    bool bookmarkSaved_ = false;
    std::string SavedFilter;
    float ValueColWidth = 0;
    float SelGridWidth = 0;
    float SelGridHeight = 0;
    float ClickX = 0;
    bool Refilling = false;
    bool ValueTyped = false;
    bool executed_ = false;
    bool Executing = false;
    bool LoadDone = false;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool executionRunning_ = false;  // the recordset moves under the editor's own hand
    int LinkedRow = -1;
    std::int64_t shownPosition_ = 0;
    std::function<void()> beep_;
};

}  // namespace tarnwick
