#pragma once
// "ZI RaDuviza", the record editor: edits the rows of a result that comes from one table of
// one alias, one record at a time, and writes each change back as an UPDATE, DELETE or INSERT
// statement that the user sees (and may edit) before "Execute" runs it; the executed change is
// then shown in the result itself. The editor works on the caller's own recordset: the record
// current there is the record shown first, its filter is removed while the editor is open and
// put back on close, and after an execution the caller's grid is bound to it again.
//
// The window's parts: its controls (RecordEditorControls), the check column of its field grid
// (EditorCheckColumn) and the copy and paste tools (RecordEditorTools). The window's own code:
// dlg_zi_ra_duviza.cpp (Init, loading, closing), record_editor_fields.cpp (record change, field
// rows, in-cell edit, key chooser, statement) and record_editor_execute.cpp (Execute).

#include "core/records/editor_statement_model.h"
#include "records/record_editor_controls.h"

#include "common/framework/dialog_form.h"
#include "controls/record_grid_layout.h"

#include "automation/collection.h"
#include "automation/variant.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
class EditorCheckColumn;
class RecordEditorTools;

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

    // How the editor beeps; the system's by default.
    void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    // Controls, by their names.
    const RecordEditorControls& controls() const { return *controls_; }

    // The value texts of the record as shown when it was loaded (or last executed).
    const std::vector<std::string>& LoadedValues() const { return loadedValues_; }
    bool Executed() const { return executed_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // --- controls and loading (dlg_zi_ra_duviza.cpp)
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
    struct ShownRecord {
        automation::Variant bookmark;
        std::int64_t position = 0;  // none
    };
    bool followShownRecord(const std::string& kind, bool mirrored, const ShownRecord& before);
    void cmdExecute_Click();
    class ExecuteRun;
    void ResetLoadedValues();
    std::shared_ptr<ado::Recordset> readRows(const std::string& select);

    // the Paste tools' text into the current value
    void pasteText(const QString& text);

    // parts
    std::unique_ptr<RecordEditorControls> controls_;
    DragTools* dragTools_ = nullptr;
    RecordEditorTools* tools_ = nullptr;
    std::unique_ptr<EditorCheckColumn> checkColumn_;

    // state
    std::shared_ptr<zelk::ITarnwick> Engine;
    DataGrid* ParentGrid = nullptr;
    std::shared_ptr<ado::Recordset> EditRecordset;
    std::shared_ptr<automation::Collection> KeyFields;
    std::string TableName;
    std::string AliasName;
    std::string DbmsName;
    StatementTarget Target;  // what the statements are written for
    std::string Query;
    std::vector<std::string> loadedValues_;
    std::unique_ptr<EditorStatementModel> model_;
    OmittedLongFieldReport longFields_;
    std::string LongFieldNames;
    std::shared_ptr<ado::Recordset> ShadowRecordset;
    automation::Variant SavedBookmark;
    bool bookmarkSaved_ = false;
    std::string SavedFilter;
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
