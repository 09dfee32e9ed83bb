// The record editor's field rows: changing the record, showing a row, editing a value in place,
// the check column of "Define Restriction", the key chooser, and the statement built from the
// rows for the chosen query type.
#include "records/dlg_zi_ra_duviza.h"

#include "core/records/result_helpers.h"
#include "records/drag_tools.h"
#include "records/editor_check_column.h"
#include "records/key_chooser.h"
#include "records/record_editor_controls.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/helpers/date_time_patterns.h"
#include "common/results/data_grid.h"
#include "controls/draggable_text.h"
#include "controls/record_grid_helpers.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>

namespace tarnwick {
namespace {

// Column 0 has no constant here: it holds the field name, which CanEditValueCell looks up in
// KeyFields.
constexpr int kValueColumn = 1;
constexpr int kCheckColumn = 2;
constexpr int kTypeColumn = 3;

// Searches only behind the first ": ", so a "Date" in front of it does not count: "BirthDate:
// Integer" is no date type, while "Created: DBTimeStamp" is one through "DBTime".
bool isDateType(const QString& typeText) {
    const QString typePart = typeText.mid(typeText.indexOf(": ") + 2);
    return typePart.contains("Date") || typePart.contains("DBTime");
}

}  // namespace

// Messages go to panel 1 and date hints to panel 2, so clearing the status leaves a date hint
// standing.
void DlgZiRaDuviza::setStatus(const std::string& text) {
    controls_->StatusPanel(1).setText(QString::fromStdString(text));
}

void DlgZiRaDuviza::beep() const { beep_(); }

// Does nothing while the recordset stands before its first or after its last row, or still at the
// position on show; without that last test a repeated signal would refill the rows and lose values
// typed but not yet executed.
void DlgZiRaDuviza::selectionMoved() {
    if (executionRunning_ || !LoadDone || !EditRecordset || EditRecordset->bof() || EditRecordset->eof() ||
        EditRecordset->absolutePosition() == shownPosition_)
        return;
    ShowSelectedRecord();
}

void DlgZiRaDuviza::ShowSelectedRecord() {
    // Until this is cleared, Fg1_Click ignores the grid and MyStopGridEdit does not show the
    // current row, so half-filled rows are not taken for the user's work.
    Refilling = true;
    try {
        controls_->txtEdit().hide();
        const bool hasRecord = FillRecordRows(loadedValues_, *EditRecordset, controls_->Fg1(), "W", false,
                                              DescribeField, longFields_, context().userInterface());
        model_->loadRecord(*EditRecordset);
        // Set only after the rows and the model have loaded: if either throws, the old position
        // stays and selectionMoved can try this record again.
        shownPosition_ = EditRecordset->absolutePosition();
        // A negative LinkedRow means that no row has been linked yet; otherwise the box follows
        // the same field into the new record.
        if (LinkedRow >= 0) controls_->DragText1().setText(GetGridCell(controls_->Fg1(), LinkedRow, kValueColumn));
        controls_->Text2().clear();
        // During an execution the status text and the statement stay as they are.
        if (!Executing) {
            setStatus({});
            ShowQueryType(model_->queryType());
        }
        // With no record there is no row to update or delete, so Insert is the one choice left
        // enabled.
        if (!hasRecord) {
            for (QRadioButton* option : {&controls_->Option1(), &controls_->Option2()}) option->setEnabled(false);
            controls_->Option3().setEnabled(true);
            chooseQueryType(QueryType::Insert);
        }
    } catch (const std::exception& error) {
        showError(error);
    }
    // Stands behind the catch so that a failed fill clears it too; left set, it would make the
    // grid ignore clicks from then on.
    Refilling = false;
}

// The row's type, and its value in the movable text box while the box is linked: whichever of
// the row's cells is current (a click into the check column too), and as the value now stands
// in the grid, typed or pasted.
void DlgZiRaDuviza::ShowCurrentRow() {
    const int row = controls_->Fg1().currentRow();
    if (row < 0) return;
    try {
        const QString typeText = GetGridCell(controls_->Fg1(), row, kTypeColumn);
        controls_->Text2().setText(typeText);
        if (isDateType(typeText))
            controls_->StatusPanel(2).setText(QString::fromStdString("Date Time: " + DetectDatePattern()));
        // The row is remembered along with its text, because ShowSelectedRecord refreshes the box
        // from LinkedRow after moving to another record.
        if (LoadDone && !dragTools_->FieldLinkOff()) {
            controls_->DragText1().setText(GetGridCell(controls_->Fg1(), row, kValueColumn));
            LinkedRow = row;
        }
    } catch (const std::exception& error) {
        showError(error);
    }
}

void DlgZiRaDuviza::Fg1_Click() {
    if (Refilling || !model_) return;
    ShowCurrentRow();
    const int column = controls_->Fg1().currentColumn();
    if (column == kCheckColumn) {
        // The check is switched in the grid first, since RefreshStatement reads the check states
        // back from there.
        checkColumn_->SwitchGridCheck();
        RefreshStatement();
    } else if (column == kValueColumn && CanEditValueCell()) {
        BeginCellEdit(controls_->Fg1(), controls_->txtEdit(), ClickX);
    }
}

// More than a query: a refusal also beeps and sets the status. Insert allows every field.
// Otherwise a key field is refused, but only while the value column is current, so callers must
// make that column current before they ask.
bool DlgZiRaDuviza::CanEditValueCell() {
    if (controls_->Option3().isChecked()) return true;
    const int row = controls_->Fg1().currentRow();
    if (controls_->Fg1().currentColumn() == kValueColumn && row >= 0 &&
        KeyFields->contains(GetGridCell(controls_->Fg1(), row, 0).toStdString())) {
        beep();
        setStatus("Key field cannot be changed");
        return false;
    }
    return true;
}

void DlgZiRaDuviza::MyStopGridEdit() {
    CommitCellEdit(controls_->Fg1(), controls_->txtEdit());
    if (!Refilling) ShowCurrentRow();
    // ValueTyped comes from txtEditKey. Leaving a cell in which no key was pressed keeps the text
    // in Text1, such as the Update template.
    if (!ValueTyped) return;
    ValueTyped = false;
    const int row = controls_->Fg1().currentRow();
    // A row beyond the loaded values has nothing to be compared with.
    if (row < 0 || static_cast<std::size_t>(row) >= loadedValues_.size()) return;
    if (GetGridCell(controls_->Fg1(), row, kValueColumn).toStdString() != loadedValues_[static_cast<std::size_t>(row)])
        RefreshStatement();
}

bool DlgZiRaDuviza::txtEditKey(QKeyEvent& event) {
    // Set for any key, even an arrow, and before the switch so that the commit under Enter sees
    // it; MyStopGridEdit then compares the value itself. Returning true means the key is used up,
    // false leaves it to the edit box.
    ValueTyped = true;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // commits the cell and rebuilds the statement, as leaving the cell does; no new line
        MyStopGridEdit();
        controls_->Fg1().setFocus();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
        CellEditKeyDown(controls_->Fg1(), controls_->txtEdit(), event.key(), event.modifiers());
        return true;
    default: return false;
    }
}

// KeyFields is refilled before the selection grid is bound, because the binding shows just the key
// columns. Each name is also its own key in the collection, which lets CanEditValueCell find a
// field by name.
void DlgZiRaDuviza::ApplyChosenKeys(const QStringList& keys) {
    ClearCollection(KeyFields);
    for (const QString& key : keys) KeyFields->add(automation::Variant(key.toStdString()), key.toStdString());
    BindSelectionGrid();
    controls_->Frame3().hide();
    controls_->Check1().setChecked(false);
    controls_->Check1().setEnabled(true);
}

void DlgZiRaDuviza::Check1_Changed() {
    if (!model_) return;
    checkColumn_->ShowCheck = controls_->Check1().isChecked();
    checkColumn_->MySetW1_W2();
    RefreshStatement();
}

void DlgZiRaDuviza::chooseQueryType(QueryType type) {
    QRadioButton* option = type == QueryType::Update   ? &controls_->Option1()
                           : type == QueryType::Delete ? &controls_->Option2()
                                                       : &controls_->Option3();
    option->setChecked(true);
    // Needed because setChecked does not emit clicked in Qt, so checking the button from code
    // would leave the model on the old type.
    queryTypeClicked(type);
}

void DlgZiRaDuviza::queryTypeClicked(QueryType type) {
    if (!model_) return;
    model_->setQueryType(type);
    // Update and Delete can be restricted and get the check box back; an Insert addresses no
    // existing row, so below the box is cleared and disabled.
    if (type != QueryType::Insert) {
        controls_->Check1().setEnabled(true);
        ShowQueryType(type);
        return;
    }
    if (controls_->Check1().isChecked()) controls_->Check1().setChecked(false);
    checkColumn_->ShowCheck = false;
    controls_->Check1().setEnabled(false);
    if (!Executing) ShowQueryType(type);
}

void DlgZiRaDuviza::ShowQueryType(QueryType type) {
    model_->setQueryType(type);
    // Update starts with its template rather than a built statement; a typed value, a paste or a
    // switched check replaces it through RefreshStatement. Insert and Delete are built at once.
    if (type == QueryType::Update)
        controls_->Text1().setPlainText(QString::fromStdString(model_->templates().updateTemplate));
    else
        RefreshStatement();
}

// Copies the grid into the model, which BuildStatement works from. It stops at the shorter side: 5
// grid rows against 4 model rows copy rows 0 to 3. A row without a check item counts as unchecked.
void DlgZiRaDuviza::syncModel() {
    std::vector<EditorRow>& rows = model_->rows();
    for (int row = 0; row < controls_->Fg1().rowCount() && static_cast<std::size_t>(row) < rows.size(); ++row) {
        EditorRow& field = rows[static_cast<std::size_t>(row)];
        field.value = GetGridCell(controls_->Fg1(), row, kValueColumn).toStdString();
        const QTableWidgetItem* check = controls_->Fg1().item(row, kCheckColumn);
        field.checked = check && check->data(kCheckStateRole).toBool();
    }
    model_->setDefineRestriction(controls_->Check1().isChecked());
}

void DlgZiRaDuviza::RefreshStatement() {
    if (!model_) return;
    try {
        syncModel();
        // Built before Text1 is touched, so when a value makes this throw, the previous statement
        // stays on show beside the error.
        const std::string statement = model_->BuildStatement();
        controls_->Text1().setPlainText(QString::fromStdString(statement));
        if (!Executing) setStatus({});
    } catch (const std::exception& error) {
        showStatementFailure(error);
    }
}

void DlgZiRaDuviza::showStatementFailure(const std::exception& error) {
    const std::string text = ErrorDescription(error);
    setStatus(text);
    beep();
    // An empty hint leaves panel 2 as it was, perhaps with the date pattern from ShowCurrentRow.
    const std::string hint = DateHintFor(text);
    if (!hint.empty()) controls_->StatusPanel(2).setText(QString::fromStdString(hint));
}

// A key value is not changed outside Insert, by a paste no more than by typing: the statement
// finds its row by the key as loaded.
void DlgZiRaDuviza::pasteText(const QString& text) {
    QTableWidget& grid = controls_->Fg1();
    const int row = grid.currentRow();
    // The value column must be current before CanEditValueCell is asked, as it refuses key fields
    // only there; from the check column a key would otherwise be overwritten.
    if (row >= 0 && grid.currentColumn() != 1) grid.setCurrentCell(row, 1);
    if (!CanEditValueCell()) return;
    SetGridCell(grid, row, 1, text);
    // An open edit box gets the text too, since MyStopGridEdit later commits that box to the grid
    // and would bring the old value back.
    if (!controls_->txtEdit().isHidden()) controls_->txtEdit().setText(text);
    ShowCurrentRow();
    RefreshStatement();
}

}  // namespace tarnwick
