#include "main/task_schedule.h"
#include "common/store/app_db_statements.h"

#include "main/form_main.h"

#include "common/framework/engine_runner.h"
#include "common/framework/form_controls.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "core/jobs/job_store.h"

#include "ado/locked_file_failure.h"
#include "automation/vb_date.h"
#include "zelk/engine_errors.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace tarnwick {
namespace {

constexpr double kDaysWithoutTask = 365;
constexpr int kJobTimerIntervalMs = 60000;

QPushButton& makeRunTaskCmd(QWidget& form) {
    auto& button = addControl<QPushButton>(form, "RunTaskCmd");
    button.setText("Run Task");
    setTwipGeometry(button, {0, 0, 975, 255});
    button.hide();
    return button;
}

QTimer& makeJobTimer(QObject& form) {
    auto* timer = new QTimer(&form);
    timer->setObjectName("JobTimer");
    timer->setInterval(kJobTimerIntervalMs);
    return *timer;
}

}  // namespace

TaskSchedule::TaskSchedule(FormMain& form)
    : QObject(&form),
      form_(form),
      context_(form.context()),
      runTaskCmd_(makeRunTaskCmd(form)),
      jobTimer_(makeJobTimer(form)) {
    connect(&jobTimer_, &QTimer::timeout, this, [this] { JobTimer_Timer(); });
    runTaskCmd_.installEventFilter(this);
}

void TaskSchedule::ScheduleNextTask() { scheduleNextUntriedTask(std::nullopt); }

bool TaskSchedule::wasTried(const TriedTask& task) const {
    return std::find(triedTasks_.begin(), triedTasks_.end(), task) != triedTasks_.end();
}

void TaskSchedule::scheduleNextUntriedTask(std::optional<double> triedUpTo) {
    scheduleUnread_ = false;
    try {
        const std::string userId = form_.GetUserID();
        if (userId.empty()) {
            form_.TaskRunTime = now() + kDaysWithoutTask;
            form_.Task1Name.clear();
            return;
        }
        // only tasks still waiting at their tried time stay tried: a task given a new time is new
        std::vector<TriedTask> stillTried;
        std::optional<TriedTask> next;
        for (const DueTask& task : JobStore(AppDatabaseOf(context_, &form_), userId).waitingTasks()) {
            const TriedTask waiting{task.jobName, task.askTime};
            if ((triedUpTo && task.askTime <= *triedUpTo) || wasTried(waiting))
                stillTried.push_back(waiting);
            else if (!next)
                next = waiting;
        }
        form_.TaskRunTime = next ? next->time : now() + kDaysWithoutTask;
        form_.Task1Name = next ? next->name : std::string();
        triedTasks_ = std::move(stillTried);
    } catch (const std::exception& error) {
        if (ado::isLockedFileFailure(error)) {
            // another program held the file for the whole wait: the schedule is read at the next tick
            scheduleUnread_ = true;
            unreadTriedUpTo_ = triedUpTo;
            return;
        }
        waitAYear();
    } catch (...) {
        waitAYear();
    }
}

// An unreadable schedule waits a year, silently, unless a task is saved meanwhile.
void TaskSchedule::waitAYear() {
    form_.TaskRunTime = now() + kDaysWithoutTask;
    form_.Task1Name.clear();
}

// Another program of this program folder holds the same application database, whatever its
// temporary folder, and its task run may be going on.
void TaskSchedule::finishInterruptedTaskRuns() {
    const std::string userId = form_.GetUserID();
    const std::string instances = ProgramFolderInstanceDir(context_.programDir());
    if (userId.empty() || instances.empty() || !context_.programFolderInstances().holdsInstanceUnit() ||
        context_.programFolderInstances().OtherInstances(instances) != 0)
        return;
    try {
        JobStore(AppDatabaseOf(context_, &form_), userId).finishInterruptedTasks("Run interrupted");
    } catch (...) {
        // they stay RUNNING until a later log-on can write them
    }
}

void TaskSchedule::UpdateTaskRunTime(const std::string& jobName, double askTime, bool deleted) {
    if (form_.TaskRunTime < askTime) return;
    if (!deleted) {
        form_.TaskRunTime = askTime;
        form_.Task1Name = jobName;
    } else if (jobName == form_.Task1Name) {
        ScheduleNextTask();
    }
}

void TaskSchedule::AutoRunSwitch() { setAutoRun(!form_.AutoRun); }

void TaskSchedule::setAutoRun(bool on) {
    form_.AutoRun = on;
    if (on)
        jobTimer_.start();
    else
        jobTimer_.stop();
    form_.SetTaskStatus(on ? "AutoRun On" : "AutoRun Off");
}

void TaskSchedule::JobTimer_Timer() {
    if (context_.engineCall().isRunning()) return;
    if (!pendingMarks_.empty()) writePendingMarks();
    if (scheduleUnread_) scheduleNextUntriedTask(unreadTriedUpTo_);
    if (now() < form_.TaskRunTime) return;
    if (wasTried(TriedTask{form_.Task1Name, form_.TaskRunTime})) return;
    if (clock_.beep)
        clock_.beep();
    else
        QApplication::beep();
    ClickControl(runTaskCmd_);
}

// The tasks stay RUNNING while their marks wait: no run claims them again meanwhile.
void TaskSchedule::writePendingMarks() {
    try {
        ProgramEngineRunner engine(context_, &form_);
        pendingMarks_.writeTo(engine, AppDatabaseOf(context_, &form_));
    } catch (...) {
        // the marks stay kept for the next tick; nothing may leave the timer's slot into Qt
    }
}

void TaskSchedule::writeSavedMarks() {
    pendingMarks_.takeFromFolder(context_.programDir());
    if (!pendingMarks_.empty()) writePendingMarks();
}

void TaskSchedule::saveKeptMarks() {
    try {
        pendingMarks_.saveInFolder(context_.programDir());
    } catch (const std::exception& error) {
        // the program ends all the same; the tasks stay RUNNING until a later log-on finishes them
        context_.userInterface().message(ErrorDescription(error));
    }
}

double TaskSchedule::now() const { return clock_.now ? clock_.now() : automation::Now(); }

bool TaskSchedule::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &runTaskCmd_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease) {
        runDueTasks();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) return true;  // its click does nothing
    return QObject::eventFilter(watched, event);
}

void TaskSchedule::runDueTasks() {
    const double clicked = now();
    const TriedTask clickedTask{form_.Task1Name, form_.TaskRunTime};
    triedTasks_.push_back(clickedTask);
    try {
        if (const auto& run = form_.entries().RunDueTasks) run(context_, form_);
    } catch (const std::exception& error) {
        if (ado::isLockedFileFailure(error)) {
            // Another program held the application database for the whole wait: the tasks it
            // left waiting were not tried, and are at the next ticks, without a message box
            // that would hold an unattended program.
            std::erase(triedTasks_, clickedTask);
            scheduleNextUntriedTask(std::nullopt);
            return;
        }
        context_.userInterface().message(ErrorDescription(error));
    } catch (...) {  // nothing may leave the timer's slot into Qt
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
    // a failed run too: the timer goes on with what the schedule says now
    scheduleNextUntriedTask(clicked);
}

}  // namespace tarnwick
