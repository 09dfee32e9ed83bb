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
#include <optional>

namespace tarnwick {
namespace {

const char* const kRefreshAdvice =
    "Database action is a success, but the recordset needs to be refreshed.\r\n"
    "You'd better leave ZiRaDuviza and execute the data-retrieving query again.";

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

// One run of "Execute", in steps. How far the run got decides what a failure tells the user:
// before the database changed, the statement's error; after, only that the result needs a new
// query, unless the result itself shows the change.
class DlgZiRaDuviza::ExecuteRun {
public:
    explicit ExecuteRun(DlgZiRaDuviza& editor) : editor_(editor) {}

    void run() {
        if (!userConfirms()) return;
        readStatement();
        QScopedValueRollback<bool> ownMoves(editor_.executionRunning_, true);
        const DeleteMirrorPlan plan = kind_ == "DELETE" ? PlanDeleteMirror(*target_, statement_) : DeleteMirrorPlan{};
        HourGlassOn2 busy(editor_.context().screenPointer());
        try {
            busy.SetForm(&editor_, nullptr);
            busy.TurnOn();
            const std::int64_t rowsAffected = runStatement();
            if (rowsAffected <= 0) {
                busy.TurnOff();
                editor_.ResetLoadedValues();
                return;
            }
            reached_ = Reached::DatabaseChanged;
            const bool refilled = showChange(rowsAffected, plan);
            busy.TurnOff();
            if (reached_ == Reached::DatabaseChanged) editor_.context().userInterface().message(kRefreshAdvice);
            editor_.Executing = false;
            if (!refilled) editor_.ResetLoadedValues();
        } catch (const std::exception& error) {
            busy.TurnOff();
            reportFailure(error);
        }
    }

private:
    enum class Reached { Nothing, DatabaseChanged, ResultShowsChange };

    // The query box's statement shown for confirmation; true when the user confirms it.
    bool userConfirms() {
        DlgConfirm confirm(editor_.context(), &editor_);
        confirm.Text1().setPlainText(editor_.controls_->Text1().toPlainText());
        confirm.exec();
        return confirm.ok;
    }

    // The statement, its kind, the record shown before it runs and how its change reaches the
    // result.
    void readStatement() {
        statement_ = automation::Trim(editor_.controls_->Text1().toPlainText().toStdString());
        kind_ = StatementKind(statement_);
        ado::Recordset& result = *editor_.EditRecordset;
        if (!(RecordsetIsEmpty(result) || result.bof() || result.eof()))
            shown_ = ShownRecord{result.bookmark(), result.absolutePosition()};
        if (!editor_.ShadowRecordset)
            editor_.ShadowRecordset =
                MakeShadowRecordset(result, editor_.LongFieldNames, editor_.context().userInterface());
        target_.emplace(MirrorTarget{result, editor_.ShadowRecordset.get(), keyNames(*editor_.KeyFields),
                                     editor_.TableName,
                                     [this](const std::string& select) { return editor_.readRows(select); },
                                     editor_.context().userInterface(), editor_.Target});
    }

    // The statement run on the alias; the rows it affected, shown in the status line when the
    // engine tells them.
    std::int64_t runStatement() {
        const std::shared_ptr<automation::Collection> results =
            editor_.context().engineCall().run(&editor_, "Executing the statement", [&] {
                std::string query = editor_.AliasName + ":" + statement_;
                return editor_.Engine->SQLExecute(query);
            });
        if (!results || results->count() == 0 || !results->item(1).isNumberKind()) return 0;
        const std::int64_t rowsAffected = results->item(1).toInt64();
        editor_.setStatus(std::to_string(rowsAffected) + " rows affected");
        return rowsAffected;
    }

    // The change shown in the result where it can be, the Update and Delete choices offered once
    // an insert gave an empty result its first record, and the selection grid moved to the
    // record to show. True when the field rows were refilled.
    bool showChange(std::int64_t rowsAffected, const DeleteMirrorPlan& plan) {
        ado::Recordset& result = *editor_.EditRecordset;
        const std::int64_t rowsBefore = RecordsetIsEmpty(result) ? 0 : result.recordCount();
        if (MirrorExecutedStatement(*target_, kind_, statement_, rowsAffected, plan))
            reached_ = Reached::ResultShowsChange;
        if (kind_ == "INSERT" && rowsBefore == 0 && !RecordsetIsEmpty(result)) {
            editor_.controls_->Option1().setEnabled(true);
            editor_.controls_->Option2().setEnabled(true);
        }
        editor_.executed_ = true;
        return editor_.followShownRecord(kind_, reached_ == Reached::ResultShowsChange, shown_);
    }

    // A refused statement's error stays in view, naming the column where the editor can tell it;
    // a failure after the database changed only advises a new query.
    void reportFailure(const std::exception& error) {
        editor_.beep();
        const std::string failure = ErrorDescription(error);
        const bool databaseChanged = reached_ == Reached::DatabaseChanged;
        editor_.context().userInterface().message(databaseChanged ? std::string(kRefreshAdvice) : failure);
        if (editor_.model_) editor_.syncModel();
        editor_.setStatus(databaseChanged ? std::string() : failureStatus(editor_.model_.get(), failure));
        editor_.controls_->StatusPanel(1).setToolTip(databaseChanged ? QString() : QString::fromStdString(failure));
        editor_.Executing = false;
    }

    DlgZiRaDuviza& editor_;
    std::string statement_;
    std::string kind_;
    ShownRecord shown_;
    std::optional<MirrorTarget> target_;
    Reached reached_ = Reached::Nothing;
};

void DlgZiRaDuviza::cmdExecute_Click() { ExecuteRun(*this).run(); }

}  // namespace tarnwick
