// The record editor's field rows: changing the record, showing a row, editing a value in place,
// the check column of "Define Restriction", the key chooser, and the statement built from the
// rows for the chosen query type.
#include "records/dlg_zi_ra_duviza.h"

#include "records/drag_tools.h"
#include "records/key_chooser.h"
#include "records/result_helpers.h"

#include "common/results/data_grid.h"
#include "common/helpers/date_time_patterns.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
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

constexpr int kValueColumn = 1;
constexpr int kCheckColumn = 2;
constexpr int kTypeColumn = 3;

bool isDateType(const QString& typeText) {
    const QString typePart = typeText.mid(typeText.indexOf(": ") + 2);
    return typePart.contains("Date") || typePart.contains("DBTime");
}

}  // namespace

void DlgZiRaDuviza::setStatus(const std::string& text) { Panel1_->setText(QString::fromStdString(text)); }

void DlgZiRaDuviza::beep() const { beep_(); }

void DlgZiRaDuviza::selectionMoved() {
    if (executionRunning_ || !LoadDone || !EditRecordset || EditRecordset->bof() || EditRecordset->eof() ||
        EditRecordset->absolutePosition() == shownPosition_)
        return;
    ShowSelectedRecord();
}

void DlgZiRaDuviza::ShowSelectedRecord() {
    Refilling = true;
    try {
        txtEdit_->hide();
        const bool hasRecord = FillRecordRows(loadedValues_, *EditRecordset, *Fg1_, "W", false, DescribeField,
                                              longFields_, context().userInterface());
        model_->loadRecord(*EditRecordset);
        shownPosition_ = EditRecordset->absolutePosition();
        if (LinkedRow >= 0) DragText1_->setText(GetGridCell(*Fg1_, LinkedRow, kValueColumn));
        Text2_->clear();
        if (!Executing) {
            setStatus({});
            ShowQueryType(model_->queryType());
        }
        if (!hasRecord) {
            for (QRadioButton* option : {Option1_, Option2_}) option->setEnabled(false);
            Option3_->setEnabled(true);
            chooseQueryType(QueryType::Insert);
        }
    } catch (const std::exception& error) {
        showError(error);
    }
    Refilling = false;
}

void DlgZiRaDuviza::ShowCurrentRow() {
    const int row = Fg1_->currentRow();
    const int column = Fg1_->currentColumn();
    if ((column != 0 && column != kValueColumn) || row < 0) return;
    try {
        const QString typeText = GetGridCell(*Fg1_, row, kTypeColumn);
        Text2_->setText(typeText);
        if (isDateType(typeText)) Panel2_->setText(QString::fromStdString("Date Time: " + DetectDatePattern()));
        if (LoadDone && !dragTools_->FieldLinkOff()) {
            DragText1_->setText(GetGridCell(*Fg1_, row, kValueColumn));
            LinkedRow = row;
        }
    } catch (const std::exception& error) {
        showError(error);
    }
}

void DlgZiRaDuviza::Fg1_Click() {
    if (Refilling || !model_) return;
    ShowCurrentRow();
    const int column = Fg1_->currentColumn();
    if (column == kCheckColumn) {
        SwitchGridCheck();
        RefreshStatement();
    } else if (column == kValueColumn && CanEditValueCell()) {
        BeginCellEdit(*Fg1_, *txtEdit_, ClickX);
    }
}

bool DlgZiRaDuviza::CanEditValueCell() {
    if (Option3_->isChecked()) return true;
    const int row = Fg1_->currentRow();
    if (Fg1_->currentColumn() == kValueColumn && row >= 0 &&
        KeyFields->contains(GetGridCell(*Fg1_, row, 0).toStdString())) {
        beep();
        setStatus("Key field cannot be changed");
        return false;
    }
    return true;
}

void DlgZiRaDuviza::MyStopGridEdit() {
    CommitCellEdit(*Fg1_, *txtEdit_);
    if (!ValueTyped) return;
    ValueTyped = false;
    const int row = Fg1_->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= loadedValues_.size()) return;
    if (GetGridCell(*Fg1_, row, kValueColumn).toStdString() != loadedValues_[static_cast<std::size_t>(row)])
        RefreshStatement();
}

bool DlgZiRaDuviza::txtEditKey(QKeyEvent& event) {
    ValueTyped = true;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return true;  // neither a commit nor a new line
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down: CellEditKeyDown(*Fg1_, *txtEdit_, event.key(), event.modifiers()); return true;
    default: return false;
    }
}

void DlgZiRaDuviza::SwitchGridCheck() {
    const int row = Fg1_->currentRow();
    if (row < 0) return;
    QTableWidgetItem* cell = Fg1_->item(row, kCheckColumn);
    if (!cell) {
        SetGridCell(*Fg1_, row, kCheckColumn, {});
        cell = Fg1_->item(row, kCheckColumn);
    }
    const bool checked = !cell->data(kCheckStateRole).toBool();
    cell->setData(kCheckStateRole, checked);
    cell->setData(Qt::DecorationRole, checked ? CheckOnImg : CheckOffImg);
    if (rowChecks_.size() <= static_cast<std::size_t>(row)) rowChecks_.resize(static_cast<std::size_t>(row) + 1);
    rowChecks_[static_cast<std::size_t>(row)] = checked ? 1 : 0;
}

void DlgZiRaDuviza::MySetColumnWidth() { SetRecordGridLayout(*Fg1_, ShowCheck, ValueColWidth); }

void DlgZiRaDuviza::MySetW1_W2() { SetCheckColumn(*Fg1_, ShowCheck, ValueColWidth, CheckOnImg, CheckOffImg, &rowChecks_); }

void DlgZiRaDuviza::ApplyChosenKeys(const QStringList& keys) {
    ClearCollection(KeyFields);
    for (const QString& key : keys) KeyFields->add(automation::Variant(key.toStdString()), key.toStdString());
    BindSelectionGrid();
    Frame3_->hide();
    Check1_->setChecked(false);
    Check1_->setEnabled(true);
}

void DlgZiRaDuviza::Check1_Changed() {
    if (!model_) return;
    ShowCheck = Check1_->isChecked();
    MySetW1_W2();
    RefreshStatement();
}

void DlgZiRaDuviza::chooseQueryType(QueryType type) {
    QRadioButton* option = type == QueryType::Update ? Option1_ : type == QueryType::Delete ? Option2_ : Option3_;
    option->setChecked(true);
    queryTypeClicked(type);
}

void DlgZiRaDuviza::queryTypeClicked(QueryType type) {
    if (!model_) return;
    model_->setQueryType(type);
    if (type != QueryType::Insert) {
        Check1_->setEnabled(true);
        ShowQueryType(type);
        return;
    }
    if (Check1_->isChecked()) Check1_->setChecked(false);
    ShowCheck = false;
    Check1_->setEnabled(false);
    if (!Executing) ShowQueryType(type);
}

void DlgZiRaDuviza::ShowQueryType(QueryType type) {
    model_->setQueryType(type);
    if (type == QueryType::Update)
        Text1_->setPlainText(QString::fromStdString(model_->templates().updateTemplate));
    else
        RefreshStatement();
}

void DlgZiRaDuviza::syncModel() {
    std::vector<EditorRow>& rows = model_->rows();
    for (int row = 0; row < Fg1_->rowCount() && static_cast<std::size_t>(row) < rows.size(); ++row) {
        EditorRow& field = rows[static_cast<std::size_t>(row)];
        field.value = GetGridCell(*Fg1_, row, kValueColumn).toStdString();
        const QTableWidgetItem* check = Fg1_->item(row, kCheckColumn);
        field.checked = check && check->data(kCheckStateRole).toBool();
    }
    model_->setDefineRestriction(Check1_->isChecked());
}

void DlgZiRaDuviza::RefreshStatement() {
    if (!model_) return;
    try {
        syncModel();
        const std::string statement = model_->BuildStatement();
        Text1_->setPlainText(QString::fromStdString(statement));
        if (!Executing) setStatus({});
    } catch (const std::exception& error) {
        showStatementFailure(error);
    }
}

void DlgZiRaDuviza::showStatementFailure(const std::exception& error) {
    const std::string text = ErrorDescription(error);
    setStatus(text);
    beep();
    const std::string hint = DateHintFor(text);
    if (!hint.empty()) Panel2_->setText(QString::fromStdString(hint));
}

}  // namespace tarnwick
