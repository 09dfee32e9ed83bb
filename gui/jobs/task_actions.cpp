// What the task window writes: the checks of its entries, a new task, a changed task and a
// deleted one, each reported to the main window's schedule.

#include "jobs/dlg_task.h"

#include "core/jobs/job_store.h"

#include "main/form_main.h"

#include "common/framework/program_context.h"
#include "common/helpers/date_time_patterns.h"
#include "common/helpers/list_controls.h"

#include "automation/variant.h"
#include "automation/vb_text.h"
#include "zelk/engine_errors.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>

namespace tarnwick {
namespace {

constexpr const char* kWaiting = "WAITING";
constexpr const char* kMustBeLater = "Asking time must be a later time.";
constexpr const char* kRunning = "RUNNING";

std::string text(const QComboBox& box) { return box.currentText().toStdString(); }
std::string text(const QLineEdit& box) { return box.text().toStdString(); }

// What was typed into a masked box: its digits, without literals and prompt characters.
bool nothingTyped(const QLineEdit& box) {
    const std::string shown = box.displayText().toStdString();
    return std::none_of(shown.begin(), shown.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Whole seconds from one moment to the other: moments a century apart too.
std::int64_t secondsFrom(double from, double to) { return std::llround((to - from) * 86400); }

}  // namespace

std::string DlgTask::deletedElsewhere(const std::string& jobName) {
    return "The result set for " + jobName + " has been externally deleted from the TASK table.";
}

void DlgTask::showRunning(const std::string& jobName) {
    if (QTreeWidgetItem* entry = taskEntry(jobName)) showEntryStatus(*entry, kRunning, {});
}

std::optional<double> DlgTask::readAskingTime(std::string& failure) const {
    double moment = 0;
    double date = 0;
    double time = 0;
    try {
        failure = ParseDateTime(datePattern_, AskingTimeText_->displayText().toStdString(), moment, date, time);
    } catch (const std::exception&) {
        failure = zelk::CurrentErrorDescription();
    }
    if (!failure.empty()) return std::nullopt;
    return moment;
}

// A waiting task's time must lie after the schedule's present moment, to the second; other
// statuses take any time.
bool DlgTask::askingTimeAccepted(const std::string& status, double askTime) {
    if (status != kWaiting || secondsFrom(main().taskClockNow(), askTime) > 0) return true;
    showMessage(kMustBeLater, true);
    return false;
}

// A log file name of blanks is no name: the task would run without a log.
bool DlgTask::CheckEntries(double& askTime) {
    const char* missing = nullptr;
    if (JobNameCombo_->currentText().isEmpty())
        missing = "No job name has been selected";
    else if (automation::Trim(text(*LogFileText_)).empty())
        missing = "No Log File Name has been entered.";
    else if (StatusCombo_->currentText().isEmpty())
        missing = "No status has been selected.";
    else if (nothingTyped(*AskingTimeText_))
        missing = "No Asking Time has been entered.";
    if (missing) {
        showMessage(missing, true);
        return false;
    }
    std::string failure;
    const std::optional<double> moment = readAskingTime(failure);
    if (!moment) {
        showMessage(failure);
        return false;
    }
    askTime = *moment;
    return true;
}

// Job names compare as the task table compares them, without regard to case: the table holds
// one task per job.
bool DlgTask::SubmitTask() {
    double askTime = 0;
    if (!CheckEntries(askTime)) return false;
    const std::string job = text(*JobNameCombo_);
    if (taskEntry(job)) {
        showMessage("This job is submitted already.", true);
        return false;
    }
    const std::string status = text(*StatusCombo_);
    const std::string logFileName = text(*LogFileText_);
    if (!askingTimeAccepted(status, askTime)) return false;
    try {
        store().insertTask(job, logFileName, status, askTime);
        AddListViewRow(*TaskView_, {job, status});
        selectTaskEntry(TaskView_->topLevelItem(TaskView_->topLevelItemCount() - 1));
        task_ = Remembered{job, logFileName, status, askTime, std::nullopt, std::nullopt, {}};
        if (status == kWaiting) main().UpdateTaskRunTime(job, askTime, false);
    } catch (const std::exception&) {
        showMessage(zelk::CurrentErrorDescription());
        return false;
    }
    return true;
}

// Writes only what changed, into the row of the remembered task; a waiting task's time is
// reported to the schedule all the same.
bool DlgTask::UpdateTask() {
    double askTime = 0;
    if (!CheckEntries(askTime)) return false;
    const std::string status = text(*StatusCombo_);
    const std::string logFileName = text(*LogFileText_);
    if (!askingTimeAccepted(status, askTime)) return false;
    try {
        if (logFileName != task_.logFileName || status != task_.status || secondsFrom(task_.askTime, askTime) != 0) {
            // a row deleted elsewhere, or claimed by a task runner since it was read, is no success
            const TaskChange change = store().updateTask(task_.jobName, logFileName, status, askTime);
            if (change == TaskChange::Running) {
                showRunning(task_.jobName);
                showMessage(kExecutingNoEdit, true);
                return false;
            }
            if (change == TaskChange::Gone) {
                showMessage(deletedElsewhere(task_.jobName), true);
                return false;
            }
            if (status != task_.status)
                if (QTreeWidgetItem* entry = taskEntry(task_.jobName)) showEntryStatus(*entry, status, task_.notes);
            task_.logFileName = logFileName;
            task_.status = status;
            task_.askTime = askTime;
        }
        if (status == kWaiting) main().UpdateTaskRunTime(text(*JobNameCombo_), askTime, false);
    } catch (const std::exception&) {
        showMessage(zelk::CurrentErrorDescription());
        return false;
    }
    return true;
}

void DlgTask::ApplyCmd_Click() {
    if (ApplyCmd_->text() == "Submit") {
        if (SubmitTask()) setSubmitMode(false);
    } else {
        UpdateTask();
    }
    enableViewLog();
}

// Deleted without a question: the button is the user's choice. The job list, the log file and
// the times stay, so that the job can be submitted again.
void DlgTask::DelTaskCmd_Click() {
    QTreeWidgetItem* entry = selectedTaskEntry();
    if (!entry) return;
    if (automation::Trim(text(*JobNameCombo_)) != entry->text(0).toStdString()) {
        SelectListItem(*JobNameCombo_, automation::Variant(entry->text(0).toStdString()));
        entry = selectedTaskEntry();
        if (!entry) return;
    }
    const std::string job = entry->text(0).toStdString();
    constexpr const char* executingNoDelete = "This job is executing. It can't be deleted.";
    if (entry->text(kStatusColumn) == kRunning) return showMessage(executingNoDelete);
    try {
        if (store().deleteTask(job) == TaskChange::Running) {
            showRunning(job);
            return showMessage(executingNoDelete);
        }
        std::string failure;
        if (const std::optional<double> askTime = readAskingTime(failure))
            main().UpdateTaskRunTime(job, *askTime, true);
        std::unique_ptr<QTreeWidgetItem> taken(TaskView_->takeTopLevelItem(TaskView_->indexOfTopLevelItem(entry)));
        setSubmitMode(true);
    } catch (const std::exception&) {
        showMessage(zelk::CurrentErrorDescription());
    }
}

}  // namespace tarnwick
