// The execution page of the data-management job editor: the log file, the run through the
// data-service operations with "Result Summary" as the progress box, Clear and View Log.

#include "jobs/dlg_data_trans.h"

#include "core/jobs/data_service.h"

#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/framework/text_box_progress.h"
#include "common/helpers/file_checks.h"
#include "common/system/text_file_viewer.h"

#include "automation/vb_text.h"
#include "zelk/engine_errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick {

// Flips both frames separately, so exactly one must be visible beforehand for the pages to
// alternate.
void DlgDataTrans::SwitchCmd_Click() {
    Frame1_->setVisible(!Frame1_->isVisibleTo(this));
    Frame2_->setVisible(!Frame2_->isVisibleTo(this));
    // Read after the flip, so it tells which page is now shown. isVisibleTo(this) asks about the
    // frame relative to the window and holds even while the window itself is hidden.
    const bool definition = Frame1_->isVisibleTo(this);
    for (QWidget* control : std::initializer_list<QWidget*>{SaveCmd_, LoadCmd_, ExchangeCmd_})
        control->setVisible(definition);
    ClearCmd_->setVisible(!definition);
    ViewLogCmd_->setVisible(!definition);
    RunCmd_->setText(definition ? "Execute" : "Run");
}

// One button with two meanings: on the definition page it only turns to the execution page, and
// there the next click runs the job. Failures thrown by any step below end up here.
void DlgDataTrans::RunCmd_Click() {
    HourGlassOn2 busy(context().screenPointer());
    busy.SetForm(this, nullptr);
    try {
        if (Frame1_->isVisibleTo(this)) {
            SwitchCmd_Click();
            return;
        }
        runJob();
    } catch (const std::exception&) {
        // The busy pointer is switched off before the error is shown, since the user has to answer
        // it.
        busy.TurnOff();
        showError(zelk::CurrentErrorDescription());
    }
}

// The log name is checked before the result box is cleared, so a refused run leaves the earlier
// result readable. A job type outside the four names runs nothing.
void DlgDataTrans::runJob() {
    if (logFileName().empty()) {
        showError("Please specify log file name.");
        return;
    }
    txtResult_->clear();
    const std::string type = jobType();
    if (type == "COMPARE_DATA")
        RunCompare();
    else if (type == "TRANSFER_DATA")
        RunTransfer();
    else if (type == "DELETE_DATA")
        RunDelete();
    else if (type == "RELOCATE_DATA")
        RunRelocate();
}

// Trimmed on each read, so a box of blanks counts as no name.
std::string DlgDataTrans::logFileName() const { return automation::Trim(LogFileTxt_->text().toStdString()); }

// The frame shared by all four operations. Incomplete definitions end it before an engine runner
// is made. An operation reports failure either through the error text, shown here, or by an
// exception, which passes on to RunCmd_Click.
void DlgDataTrans::runOperation(const std::string& log, const Operation& operation) {
    const Definitions definitions = BuildDefinitions();
    if (!definitions.complete()) return;
    std::string error;
    // Declared before the service that is built on it, so it is also destroyed after it.
    ProgramEngineRunner engine(context(), this);
    DataService service(engine);
    operation(service, definitions, log, error);
    if (!error.empty()) showError(error);
}

// Comparing needs no task type: the option boxes are not read, as in RunRelocate.
void DlgDataTrans::RunCompare() {
    runOperation(logFileName(),
                 [this](DataService& service, const Definitions& d, const std::string& log, std::string& error) {
                     service.CompareAliases(d.source, d.target, error, log, TextBoxProgress::of(*txtResult_));
                 });
}

void DlgDataTrans::RunRelocate() {
    runOperation(logFileName(),
                 [this](DataService& service, const Definitions& d, const std::string& log, std::string& error) {
                     service.RelocateBetweenAliases(d.source, d.target, error, log, TextBoxProgress::of(*txtResult_));
                 });
}

void DlgDataTrans::RunTransfer() {
    const std::string log = logFileName();
    const JobOptionChecks checks = options_->checks();
    if (!checks.extra && !checks.unlike) showError("You did not choose data to be transfered.");
    // The boxes become one number for the operation: extra and unlike together give 1 + 2 = 3.
    std::int32_t taskType = options_->ActionCodeFromChecks(jobType());
    // The lambda captures locals by reference, which holds because runOperation calls it before
    // returning and does not keep it.
    runOperation(log, [&](DataService& service, const Definitions& d, const std::string& logName, std::string& error) {
        service.TransferBetweenAliases(d.source, d.target, taskType, error, logName, TextBoxProgress::of(*txtResult_));
    });
}

void DlgDataTrans::RunDelete() {
    const JobOptionChecks checks = options_->checks();
    if (!checks.extra && !checks.unlike && !checks.like) showError("You did not choose data to be deleted.");
    // All three boxes count here: extra, unlike and like together give 8 + 32 + 16 = 56.
    std::int32_t taskType = options_->ActionCodeFromChecks(jobType());
    runOperation(
        logFileName(), [&](DataService& service, const Definitions& d, const std::string& log, std::string& error) {
            service.DeleteInComparison(d.source, d.target, taskType, error, log, TextBoxProgress::of(*txtResult_));
        });
}

void DlgDataTrans::LogFileCmd_Click() {
    const std::string chosen = AskLogFileName(context().fileDialog());
    // An empty or blank answer leaves the present name in place.
    if (!automation::Trim(chosen).empty()) LogFileTxt_->setText(QString::fromStdString(chosen));
}

void DlgDataTrans::ViewLogCmd_Click() {
    const std::string log = logFileName();
    // Without a log name there is nothing to open, and the click is ignored without a message.
    if (log.empty()) return;
    OpenInNotepad(context(), log);
}

void DlgDataTrans::ClearCmd_Click() { txtResult_->clear(); }

}  // namespace tarnwick
