// "Execute": the statement of the query box, confirmed by the user, run on the result's alias
// and then shown in the result itself (or the user is told to run the query again).
#include "records/dlg_zi_ra_duviza.h"

#include "core/records/editor_execution.h"
#include "core/records/local_recordset_changes.h"
#include "core/records/result_helpers.h"
#include "records/dlg_confirm.h"
#include "records/record_editor_controls.h"

#include "common/framework/engine_call.h"
#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/results/data_grid.h"
#include "controls/record_grid_helpers.h"

#include "ado/recordset.h"
#include "automation/collection.h"
#include "automation/vb_text.h"
#include "zelk/tarnwick.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTableWidget>

#include <algorithm>

namespace tarnwick {
namespace {

const char* const kRefreshAdvice =
    "Database action is a success, but the recordset needs to be refreshed.\r\n"
    "You'd better leave ZiRaDuviza and execute the data-retrieving query again.";

enum class Outcome { None, DatabaseOk, RecordsetOk };

// What the status line shows of a refused statement: the fields the error speaks of, where the
// editor can tell them, and the error on one line, without the driver's bracketed tags before
// it ("[ma-3.1.15][10.11.19-MariaDB]"); the message box shows it whole.
std::string failureStatus(const EditorStatementModel* model, const std::string& failure) {
    std::string line = failure;
    while (line.starts_with('[') && line.find(']') != std::string::npos) line.erase(0, line.find(']') + 1);
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    line = automation::Trim(line);
    const std::vector<std::string> columns = model ? model->ColumnsOfFailure(failure) : std::vector<std::string>();
    if (columns.empty()) return line;
    return automation::Join(columns, ", ") + ": " + line;
}

std::vector<std::string> keyNames(const automation::Collection& keyFields) {
    std::vector<std::string> names;
    for (const automation::Variant& key : keyFields) names.push_back(key.toString());
    return names;
}

}  // namespace

std::shared_ptr<ado::Recordset> DlgZiRaDuviza::readRows(const std::string& select) {
    return context().engineCall().run(this, "Reading the changed rows", [&] {
        std::string query = AliasName + ":" + select;
        return Engine->SQLRead(query);
    });
}

void DlgZiRaDuviza::ResetLoadedValues() {
    loadedValues_.clear();
    for (int row = 0; row < controls_->Fg1().rowCount(); ++row)
        loadedValues_.push_back(GetGridCell(controls_->Fg1(), row, 1).toStdString());
    if (!model_) return;
    syncModel();
    model_->resetLoadedValues();
}

// The selection grid highlights the record the fields show once a statement ran: the edited
// record after an UPDATE (or a change the result could not show), the new one after an
// INSERT, and after a DELETE the record that took the deleted one's place, whose rows and
// statement are then shown. True when the field rows were refilled.
bool DlgZiRaDuviza::followShownRecord(const std::string& kind, bool mirrored, const ShownRecord& before) {
    bool refill = false;
    if (mirrored && kind == "DELETE") {
        const std::int64_t rows = RecordsetIsEmpty(*EditRecordset) ? 0 : EditRecordset->recordCount();
        if (rows > 0) EditRecordset->setAbsolutePosition(std::clamp<std::int64_t>(before.position, 1, rows));
        refill = true;
    } else if (!(mirrored && kind == "INSERT") && before.position > 0) {
        EditRecordset->setBookmark(before.bookmark);
    }
    BindSelectionGrid();
    shownPosition_ = EditRecordset->absolutePosition();
    if (!refill) return false;
    QScopedValueRollback<bool> executing(Executing, true);
    ShowSelectedRecord();
    ShowQueryType(model_->queryType());  // Delete, or Insert once no record is left
    return true;
}

void DlgZiRaDuviza::cmdExecute_Click() {
    {
        DlgConfirm confirm(context(), this);
        confirm.Text1().setPlainText(controls_->Text1().toPlainText());
        confirm.exec();
        if (!confirm.ok) return;
    }
    const std::string statement = automation::Trim(controls_->Text1().toPlainText().toStdString());
    const std::string kind = StatementKind(statement);
    const ShownRecord shown = RecordsetIsEmpty(*EditRecordset) || EditRecordset->bof() || EditRecordset->eof()
                                  ? ShownRecord{}
                                  : ShownRecord{EditRecordset->bookmark(), EditRecordset->absolutePosition()};
    if (!ShadowRecordset)
        ShadowRecordset = MakeShadowRecordset(*EditRecordset, LongFieldNames, context().userInterface());
    const MirrorTarget target{*EditRecordset,
                              ShadowRecordset.get(),
                              keyNames(*KeyFields),
                              TableName,
                              [this](const std::string& select) { return readRows(select); },
                              context().userInterface(),
                              Target};
    QScopedValueRollback<bool> ownMoves(executionRunning_, true);
    const DeleteMirrorPlan plan = kind == "DELETE" ? PlanDeleteMirror(target, statement) : DeleteMirrorPlan{};

    Outcome outcome = Outcome::None;
    HourGlassOn2 busy(context().screenPointer());
    try {
        busy.SetForm(this, nullptr);
        busy.TurnOn();
        const std::shared_ptr<automation::Collection> results =
            context().engineCall().run(this, "Executing the statement", [&] {
                std::string query = AliasName + ":" + statement;
                return Engine->SQLExecute(query);
            });
        std::int64_t rowsAffected = 0;
        if (results && results->count() > 0 && results->item(1).isNumberKind()) {
            rowsAffected = results->item(1).toInt64();
            setStatus(std::to_string(rowsAffected) + " rows affected");
        }
        if (rowsAffected <= 0) {
            busy.TurnOff();
            ResetLoadedValues();
            return;
        }
        outcome = Outcome::DatabaseOk;
        const std::int64_t rowsBefore = RecordsetIsEmpty(*EditRecordset) ? 0 : EditRecordset->recordCount();
        if (MirrorExecutedStatement(target, kind, statement, rowsAffected, plan)) outcome = Outcome::RecordsetOk;
        if (kind == "INSERT" && rowsBefore == 0 && !RecordsetIsEmpty(*EditRecordset)) {
            controls_->Option1().setEnabled(true);
            controls_->Option2().setEnabled(true);
        }
        executed_ = true;
        const bool refilled = followShownRecord(kind, outcome == Outcome::RecordsetOk, shown);
        busy.TurnOff();
        if (outcome == Outcome::DatabaseOk) context().userInterface().message(kRefreshAdvice);
        Executing = false;
        if (!refilled) ResetLoadedValues();
    } catch (const std::exception& error) {
        busy.TurnOff();
        beep();
        const std::string failure = ErrorDescription(error);
        context().userInterface().message(outcome == Outcome::DatabaseOk ? std::string(kRefreshAdvice) : failure);
        // a refused statement's error stays in view, naming the column where the editor can tell it
        if (model_) syncModel();
        setStatus(outcome == Outcome::DatabaseOk ? std::string() : failureStatus(model_.get(), failure));
        controls_->StatusPanel(1).setToolTip(outcome == Outcome::DatabaseOk ? QString()
                                                                            : QString::fromStdString(failure));
        Executing = false;
    }
}

}  // namespace tarnwick
