#pragma once
// "Record Browser": shows a query result one record at a time. The record is picked in a grid
// of the result's key columns (a key chooser covers it while the keys are unknown); its ordinary
// fields stand in a field grid, the value of the row last clicked in a movable text box, and
// its long fields (BLOB and CLOB) in the BLOB/CLOB area: after the user has said what each
// holds, the main image is shown in the window, a long text in the text box, anything else in
// the program the desktop associates with its type. The browser works on the caller's own
// recordset and only moves its current record; "Exit" puts that back.
//
// The window's parts: its controls (RecordBrowserControls) and the copy tools
// (RecordBrowserTools). The window's own code: dlg_do_zo_doreri.cpp (loading, key chooser,
// record picks, closing) and record_browser_blobs.cpp (the BLOB/CLOB area).

#include "records/record_browser_controls.h"

#include "common/framework/dialog_form.h"

#include "automation/collection.h"
#include "automation/variant.h"

#include <QPixmap>

#include <memory>
#include <string>
#include <vector>

class QListWidgetItem;

namespace ado {
class Recordset;
}

namespace tarnwick {

class DataGrid;
class DragTools;
class RecordBrowserTools;

class DlgDoZoDoreri : public DialogForm {
public:
    static constexpr int kTypeRows = RecordBrowserControls::kTypeRows;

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

    // Controls, by their names, and the copy tools.
    const RecordBrowserControls& controls() const { return *controls_; }
    const RecordBrowserTools& copyTools() const { return *tools_; }
    // A list item's icon key ("image", "textNull", ...).
    static QString iconKey(const QListWidgetItem& item);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // --- controls, loading, keys, record picks (dlg_do_zo_doreri.cpp)
    void connectControls();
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
    void showMainImage();
    void showDefaultPicture();

    // parts
    std::unique_ptr<RecordBrowserControls> controls_;
    DragTools* dragTools_ = nullptr;
    RecordBrowserTools* tools_ = nullptr;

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
