#pragma once
// "Record Browser": shows a query result one record at a time. The record is picked in a grid
// of the result's key columns (a key chooser covers it while the keys are unknown); its ordinary
// fields stand in a field grid, the value of the row last clicked in a movable text box, and
// its long fields (BLOB and CLOB) in the BLOB/CLOB area: after the user has said what each
// holds, the main image is shown in the window, a long text in the text box, anything else in
// the program the desktop associates with its type. The browser works on the caller's own
// recordset and only moves its current record; "Exit" puts that back.
//
// The window's parts: dlg_do_zo_doreri.cpp (controls, loading, key chooser, record picks,
// closing), record_browser_blobs.cpp (the BLOB/CLOB area) and record_browser_tools.cpp (the
// copy tools).

#include "common/framework/dialog_form.h"

#include "automation/collection.h"
#include "automation/variant.h"

#include <QPixmap>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableWidget;

namespace ado {
class Recordset;
}

namespace tarnwick {

class DataGrid;
class DragTools;
class DraggableText;
class KeyChooser;
class ScrolledWindow;

class DlgDoZoDoreri : public DialogForm {
public:
    static constexpr int kTypeRows = 6;

    DlgDoZoDoreri(ProgramContext& context, QWidget* parent);
    ~DlgDoZoDoreri() override;

    void TurnOnShowFrame();
    void TurnOffShowFrame();
    // Takes the recordset bound to the grid; keys may be empty.
    void Init(DataGrid& InParentDataGrid, std::shared_ptr<automation::Collection> InKeyFields);
    // The window's loading, after Init and SetBlobGroup and before it is shown. A failure is
    // shown and ends the loading where it happened.
    void Load();
    void ReleaseObject();
    void SetBlobGroup(std::shared_ptr<automation::Collection> InBlobGroup,
                      std::shared_ptr<automation::Collection> InLongTextGroup);
    // One long cell of the result by its record number (as delivered) and field number.
    void ShowBlob(std::int64_t blobRow, std::int64_t blobCol, const std::string& blobtype, bool isDefaultImage);
    void MySetColumnWidth();

    // The BLOB/CLOB area's choices accepted by its OK.
    const std::string& MainImageField() const { return MainImageField_; }
    const automation::Collection& BlobTypes() const { return BlobTypes_; }

    // Controls, by their names.
    DataGrid& SelectionGrid() const { return *SelectionGrid_; }
    KeyChooser& Frame3() const { return *Frame3_; }
    QTableWidget& Fg1() const { return *Fg1_; }
    QGroupBox& LongVarFrame() const { return *LongVarFrame_; }
    ScrolledWindow& LongVarScrollWin() const { return *LongVarScrollWin_; }
    QLineEdit& LongVarName(int index) const { return *LongVarName_.at(static_cast<std::size_t>(index)); }
    QComboBox& LongVarType(int index) const { return *LongVarType_.at(static_cast<std::size_t>(index)); }
    QGroupBox& ImageFrame() const { return *ImageFrame_; }
    QLabel& Image1() const { return *Image1_; }
    QPushButton& cmdSwitch() const { return *cmdSwitch_; }
    QFrame& Frame4() const { return *Frame4_; }
    QListWidget& LongVarListView() const { return *LongVarListView_; }
    DraggableText& DragText1() const { return *DragText1_; }
    QFrame& FrameCopy() const { return *FrameCopy_; }
    // A list item's icon key ("image", "textNull", ...).
    static QString iconKey(const QListWidgetItem& item);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // --- controls, loading, keys, record picks (dlg_do_zo_doreri.cpp)
    void buildControls();
    void buildBottomPanel();
    void Form_Load();
    void offerKeyFields();
    void BindSelectionGrid();
    void ApplyChosenKeys(const QStringList& keys);
    void Fg1_Click();
    void Fg1_RowColChange();
    void selectionMoved();
    void showPickedRecord();
    void CmdExit_Click();
    void showFailure(const std::exception& error, const std::string& fieldName);

    // --- BLOB/CLOB area (record_browser_blobs.cpp)
    void buildBlobArea();
    void FillBlobTypeRows(const automation::Collection& names);
    void LongVarType_Click(int row);
    void cmdLongVarCancel_Click();
    void cmdLonVarOK_Click();
    void MarkNullBlobItems();
    void LongVarListView_Click();
    void ShowBlobField(const std::string& name, bool isDefaultImage);
    void ShowMultimedia(const automation::ByteArray& bname, const std::string& typ);
    void cmdSwitch_Click();
    std::string GetBlobFile(const std::string& key) const;
    std::string GetLongText(const std::string& key) const;
    void showDefaultPicture();

    // --- copy tools (record_browser_tools.cpp)
    void buildToolFrames();
    void CopyToClipboard(const std::string& what);

    // controls
    DataGrid* SelectionGrid_ = nullptr;
    KeyChooser* Frame3_ = nullptr;
    QGroupBox* LongVarFrame_ = nullptr;
    ScrolledWindow* LongVarScrollWin_ = nullptr;
    std::vector<QLineEdit*> LongVarName_;
    std::vector<QComboBox*> LongVarType_;
    QPushButton* cmdLonVarOK_ = nullptr;
    QPushButton* cmdLongVarCancel_ = nullptr;
    QGroupBox* ImageFrame_ = nullptr;
    QLabel* Image1_ = nullptr;
    QPushButton* cmdSwitch_ = nullptr;
    QTableWidget* Fg1_ = nullptr;
    QFrame* Frame4_ = nullptr;
    QLabel* BlobLabel_ = nullptr;
    QListWidget* LongVarListView_ = nullptr;
    QPushButton* cmdDragControl_ = nullptr;
    QPushButton* CmdCopy_ = nullptr;
    QPushButton* CmdExit_ = nullptr;
    DraggableText* DragText1_ = nullptr;
    QFrame* FrameCopy_ = nullptr;
    DragTools* dragTools_ = nullptr;

    // state
    DataGrid* ParentGrid = nullptr;
    std::shared_ptr<ado::Recordset> BrowseRecordset;
    std::shared_ptr<automation::Collection> KeyFields;
    std::shared_ptr<automation::Collection> BlobGroup;
    std::shared_ptr<automation::Collection> LongTextGroup;
    automation::Variant SavedBookmark;
    float SelectionGridWidth = 0;
    float SelectionGridHeight = 0;
    std::shared_ptr<automation::Collection> LongFields;
    std::shared_ptr<automation::Collection> LongFieldNumbers;
    int ImageHomeWidth = 0;
    int ImageHomeHeight = 0;
    QPixmap DefaultPicture;
    float ValueColWidth = 0;
    std::string TextSource;
    bool LoadDone = false;
    bool Refilling = false;
    std::vector<std::string> rowValues_;
    automation::Collection BlobTypes_;
    std::vector<std::string> RowExtensions = std::vector<std::string>(kTypeRows + 1);
    automation::Collection FieldExtensions;
    std::string MainImageField_;
    bool ImageOnTop = false;
    std::int64_t shownPosition_ = 0;
};

}  // namespace tarnwick
