/*
 * Runs the current plan from the dialog and saves it as a named job, with both actions working on
 * the plan that CopyJob() returns. A run checks the log file, ties the progress panel to the
 * controls built in the run frame, and then calls CloneTables, which blocks run() until the copy
 * ends. During that time a RunningState object locks the other controls and puts Cancel in the
 * place of Run. Cancel and the closing of the window both go to the engine call, and the dialog
 * stays open until run() has returned.
 */
#include "copydb/dlg_copy_db3.h"

#include "copydb/progress_window.h"
#include "copydb/show_prog_status.h"
#include "core/copyplan/copy_plan.h"

#include "common/framework/placed_controls.h"

#include "common/framework/engine_call.h"
#include "common/framework/form_conventions.h"
#include "common/framework/hour_glass_on2.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/framework/text_box_progress.h"
#include "common/helpers/file_checks.h"
#include "common/store/app_db_statements.h"
#include "common/system/text_file_viewer.h"

#include "automation/vb_text.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <vector>

namespace tarnwick {
namespace {

constexpr int kWidthTwips = 8850;
constexpr int kHeightTwips = 5850;
constexpr const char* kChoices =
    "You have defined a work to copy a database.\nNow, you have a number of choices:\n1. do it now,\n"
    "2. save it as a job, \n";

// the message's small bold type: today's sans fonts run wider than the design's
constexpr int kMessagePixels = 10;

// Names made of blanks count as missing, since each caller tests the trimmed text for empty.
std::string trimmedText(const QLineEdit& box) { return automation::Trim(box.text().toStdString()); }

}  // namespace

DlgCopyDB3::DlgCopyDB3(ProgramContext& context, QWidget* parent) : DialogForm(context, parent, "DlgCopyDB3") {
    setWindowTitle("Create Tables Step3 (Executing/Saving)");
    buildControls();
    setFixedSize(twipsToPixels(kWidthTwips), twipsToPixels(kHeightTwips));
}

void DlgCopyDB3::buildControls() {
    QGroupBox& message = placedControl<QGroupBox>(*this, "Frame1", {0, 0, 4335, 1455});
    auto& msgTxt = placedControl<QPlainTextEdit>(message, "msgTxt", {120, 240, 4095, 1095});
    msgTxt.setPlainText(kChoices);
    msgTxt.setReadOnly(true);
    msgTxt.setLineWrapMode(QPlainTextEdit::NoWrap);
    msgTxt.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    msgTxt.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont bold = msgTxt.font();
    bold.setBold(true);
    bold.setPixelSize(kMessagePixels);
    msgTxt.setFont(bold);
    QPalette grey = msgTxt.palette();
    // The box takes the window's own background colour, so the fixed text reads as a label and not
    // as a field to type in.
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    msgTxt.setPalette(grey);

    QGroupBox& saving = placedControl<QGroupBox>(*this, "Frame5", {4440, 0, 4335, 1455});
    saving.setTitle("Save Job");
    placedCaption(saving, "Label7", "Job Name", {120, 240, 975, 255});
    jobNameTxt_ = &placedControl<QLineEdit>(saving, "jobNameTxt", {1140, 240, 3075, 375});
    QPushButton& saveCmd = placedButton(saving, "saveCmd", "Save", {3240, 960, 975, 375});

    // Kept as a member because run() looks up the progress panel's controls inside this frame.
    runFrame_ = &placedControl<QGroupBox>(*this, "Frame3", {0, 1560, 8775, 3735});
    runFrame_->setTitle("Execute Job");
    placedCaption(*runFrame_, "Label5", "Log File Name", {120, 240, 1455, 255});
    LogFileTxt_ = &placedControl<QLineEdit>(*runFrame_, "LogFileTxt", {1560, 240, 2295, 375});
    QPushButton& browse = placedButton(*runFrame_, "GetLogNameCmd1", "...", {3840, 240, 375, 255});
    QPushButton& execute = placedButton(*runFrame_, "Execute", "Run", {6480, 240, 975, 315});
    // while a run goes, Cancel takes Run's place: the step shows the run's progress itself
    QPushButton& cancel = placedButton(*runFrame_, "CancelRunCmd", "Cancel", {6480, 240, 975, 315});
    cancel.hide();
    QPushButton& readLogCmd = placedButton(*runFrame_, "ReadLogCmd", "Read Log", {7560, 240, 1095, 315});
    placedCaption(*runFrame_, "Label1", "Progress", {120, 600, 1215, 255});
    ProgressTxt_ = &placedControl<QPlainTextEdit>(*runFrame_, "ProgressTxt", {120, 840, 8535, 2775});
    ProgressTxt_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // the panel lies over the progress box while a large transfer runs; hidden until then
    MakeProgressPanel(*runFrame_);
    QPushButton& exit = placedButton(*this, "ExitCmd", "Exit", {6960, 5400, 1335, 375});

    connect(&saveCmd, &QPushButton::clicked, this, [this] { save(); });
    connect(&browse, &QPushButton::clicked, this, [this] { chooseLogFile(); });
    connect(&execute, &QPushButton::clicked, this, [this] { run(); });
    connect(&readLogCmd, &QPushButton::clicked, this, [this] { readLog(); });
    connect(&exit, &QPushButton::clicked, this, &DlgCopyDB3::accept);
    // run() is still on the stack when this click arrives, so it is handled from inside the run.
    // It asks the engine to stop, and the controls come back once CloneTables has returned or
    // thrown.
    connect(&cancel, &QPushButton::clicked, this, [this] { context().engineCall().cancel(); });
}

void DlgCopyDB3::reject() {
    // The dialog must not close here, because run() still holds objects that refer to it and to
    // its controls. The request becomes a cancel, and the window can be closed once the run has
    // ended.
    if (running_) return context().engineCall().cancel();  // the close box and Escape during a run
    DialogForm::reject();
}

// While the run goes, its progress shows in the step and nothing but Cancel takes input.
class DlgCopyDB3::RunningState {
public:
    // The flag is set first, so a close request is treated as a cancel from the moment the
    // controls start to change.
    explicit RunningState(DlgCopyDB3& step) : step_(step) {
        step.running_ = true;
        for (QWidget* control : controls()) control->setEnabled(false);
        swap(true);
    }
    // Runs on a normal return and on an exception alike. When CloneTables throws, unwinding
    // restores the controls before the handler in run() shows its message, so the dialog is usable
    // again by then.
    ~RunningState() {
        step_.running_ = false;
        for (QWidget* control : controls()) control->setEnabled(true);
        swap(false);
    }
    // A copy would restore the controls a second time, possibly while the run is still going.
    RunningState(const RunningState&) = delete;
    RunningState& operator=(const RunningState&) = delete;

private:
    // The controls are found by object name, so a name changed in buildControls must be changed
    // here too, or that control stays enabled during a run. Disabling Frame5 also disables the job
    // name and Save inside it. The run frame itself is not listed, because that would disable
    // Cancel as well.
    std::vector<QWidget*> controls() const {
        std::vector<QWidget*> found;
        for (const char* name : {"Frame5", "LogFileTxt", "GetLogNameCmd1", "ReadLogCmd", "ExitCmd"})
            if (auto* control = step_.findChild<QWidget*>(QLatin1String(name))) found.push_back(control);
        return found;
    }
    // The two buttons share one rectangle, so exactly one of them is to be visible at a time.
    void swap(bool running) {
        if (auto* run = step_.findChild<QWidget*>(QStringLiteral("Execute"))) run->setVisible(!running);
        if (auto* cancel = step_.findChild<QWidget*>(QStringLiteral("CancelRunCmd"))) cancel->setVisible(running);
    }

    DlgCopyDB3& step_;
};

std::string DlgCopyDB3::GetOutputLogfName() { return AskLogFileName(context().fileDialog()); }

void DlgCopyDB3::chooseLogFile() {
    const std::string chosen = automation::Trim(GetOutputLogfName());
    // A cancelled dialog gives an empty name, and the name already in the box is kept.
    if (!chosen.empty()) LogFileTxt_->setText(QString::fromStdString(chosen));
}

void DlgCopyDB3::run() {
    HourGlassOn2 busy(context().screenPointer());
    busy.SetForm(this, nullptr);
    ui::UserInterface& userInterface = context().userInterface();
    const std::string logFile = trimmedText(*LogFileTxt_);
    if (logFile.empty()) return userInterface.message("Log file name is missng");
    try {
        // The file is checked for writing before anything is locked or copied. A refusal ends the
        // run with the plan and the progress box untouched.
        if (!CheckFile(userInterface, logFile, "W")) return;
        ProgressWindow panel;
        // These names belong to the controls that MakeProgressPanel put into the run frame. The
        // panel works on those controls and creates none here.
        panel.Init(runFrame_->findChild<QPushButton*>("BaseButton"), runFrame_->findChild<QGroupBox*>("BaseFrame"),
                   runFrame_->findChild<PercentBar*>("PicStatus"), runFrame_->findChild<QLabel*>("txtAction"),
                   runFrame_->findChild<QLabel*>("TaskName"));
        // Declared after the panel so that it is destroyed first, and the attachment does not
        // outlast the window it refers to.
        ProgressAttachment attached(panel);
        ProgressPanelLabels labels;
        // Taken after the checks, so an early return does not make the buttons flicker. It is also
        // destroyed before the panel and its attachment.
        RunningState running(*this);
        ProgramEngineRunner engine(context(), this);
        CopyJob().CloneTables(engine, logFile, TextBoxProgress::of(*ProgressTxt_), &labels, ProgressDisplay::Owner);
    } catch (const std::exception& error) {
        // The busy pointer is ended before the message, which waits for the user.
        busy.TurnOff();
        userInterface.message(ErrorDescription(error));
    }
}

void DlgCopyDB3::readLog() {
    const std::string logFile = trimmedText(*LogFileTxt_);
    // Without a name there is no log to show, and the button does nothing.
    if (logFile.empty()) return;
    OpenInNotepad(context(), logFile);
}

void DlgCopyDB3::save() {
    const std::string jobName = trimmedText(*jobNameTxt_);
    if (jobName.empty()) return context().userInterface().message("Job name is missing.");
    try {
        // The database is obtained inside the try, so a failure to reach it is shown in the same
        // way as a failure to save.
        CopyJob().Save(AppDatabaseOf(context(), this), context().userInterface(), jobName);
    } catch (const std::exception& error) {
        context().userInterface().message(ErrorDescription(error));
    }
}

}  // namespace tarnwick
