// "Execute": the statement of the query box, confirmed by the user, run on the result's alias
// and then shown in the result itself (or the user is told to run the query again).
#include "records/dlg_zi_ra_duviza.h"

#include "records/dlg_confirm.h"
#include "records/editor_execution.h"
#include "records/local_recordset_changes.h"
#include "records/record_editor_controls.h"
#include "records/result_helpers.h"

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

namespace tarnwick {
namespace {

const char* const kRefreshAdvice =
    "Database action is a success, but the recordset needs to be refreshed.\r\n"
    "You'd better leave ZiRaDuviza and execute the data-retrieving query again.";

enum class Outcome { None, DatabaseOk, RecordsetOk };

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

void DlgZiRaDuviza::cmdExecute_Click() {
    {
        DlgConfirm confirm(context(), this);
        confirm.Text1().setPlainText(controls_->Text1().toPlainText());
        confirm.exec();
        if (!confirm.ok) return;
    }
    const std::string statement = automation::Trim(controls_->Text1().toPlainText().toStdString());
    const std::string kind = StatementKind(statement);
    if (!ShadowRecordset)
        ShadowRecordset = MakeShadowRecordset(*EditRecordset, LongFieldNames, context().userInterface());
    const MirrorTarget target{*EditRecordset,
                              ShadowRecordset.get(),
                              keyNames(*KeyFields),
                              TableName,
                              [this](const std::string& select) { return readRows(select); },
                              context().userInterface()};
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
        bool refilled = false;
        if (kind == "DELETE" && outcome == Outcome::RecordsetOk) {
            QScopedValueRollback<bool> executing(Executing, true);
            ShowSelectedRecord();
            refilled = true;
        }
        if (kind == "INSERT" && rowsBefore == 0 && !RecordsetIsEmpty(*EditRecordset)) {
            controls_->Option1().setEnabled(true);
            controls_->Option2().setEnabled(true);
        }
        executed_ = true;
        if (!RecordsetIsEmpty(*EditRecordset) && !EditRecordset->bof()) EditRecordset->moveFirst();
        BindSelectionGrid();
        shownPosition_ = EditRecordset->absolutePosition();
        busy.TurnOff();
        if (outcome == Outcome::DatabaseOk) context().userInterface().message(kRefreshAdvice);
        Executing = false;
        if (!refilled) ResetLoadedValues();
    } catch (const std::exception& error) {
        busy.TurnOff();
        beep();
        context().userInterface().message(outcome == Outcome::DatabaseOk ? std::string(kRefreshAdvice)
                                                                         : ErrorDescription(error));
        setStatus({});
        Executing = false;
    }
}

}  // namespace tarnwick
