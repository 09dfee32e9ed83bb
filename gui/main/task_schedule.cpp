// The main window's task schedule: the time of the user's earliest waiting task, checked at
// each tick of the job timer; when it has come, a click of the hidden button RunTaskCmd starts
// the task runner, after which the next time is read.

#include "main/form_main.h"

#include "common/form_controls.h"
#include "common/program_context.h"
#include "common/shared_procedures.h"
#include "jobs/job_store.h"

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

}  // namespace

void FormMain::ScheduleNextTask() { scheduleNextUntriedTask(std::nullopt); }

bool FormMain::wasTried(const TriedTask& task) const {
    return std::find(triedTasks_.begin(), triedTasks_.end(), task) != triedTasks_.end();
}

void FormMain::scheduleNextUntriedTask(std::optional<double> triedUpTo) {
    TaskRunTime = taskClockNow() + kDaysWithoutTask;
    Task1Name.clear();
    try {
        const std::string userId = GetUserID();
        if (userId.empty()) return;
        // only tasks still waiting at their tried time stay tried: a task given a new time is new
        std::vector<TriedTask> stillTried;
        bool found = false;
        for (const DueTask& task : JobStore(context_, this, userId).waitingTasks()) {
            const TriedTask waiting{task.jobName, task.askTime};
            if ((triedUpTo && task.askTime <= *triedUpTo) || wasTried(waiting)) {
                stillTried.push_back(waiting);
            } else if (!found) {
                found = true;
                TaskRunTime = task.askTime;
                Task1Name = task.jobName;
            }
        }
        triedTasks_ = std::move(stillTried);
    } catch (...) {
        // an unreadable schedule waits a year, silently, unless a task is saved meanwhile
    }
}

void FormMain::finishInterruptedTaskRuns() {
    const std::string userId = GetUserID();
    if (userId.empty() || context_.instanceCount().OtherInstances(context_.programTempDir()) != 0) return;
    try {
        JobStore(context_, this, userId).finishInterruptedTasks("Run interrupted");
    } catch (...) {
        // they stay RUNNING until a later log-on can write them
    }
}

void FormMain::UpdateTaskRunTime(const std::string& jobName, double askTime, bool deleted) {
    if (TaskRunTime < askTime) return;
    if (!deleted) {
        TaskRunTime = askTime;
        Task1Name = jobName;
    } else if (jobName == Task1Name) {
        ScheduleNextTask();
    }
}

void FormMain::AutoRunSwitch() { setAutoRun(!AutoRun); }

void FormMain::JobTimer_Timer() {
    if (context_.engineCall().isRunning()) return;
    if (taskClockNow() < TaskRunTime) return;
    if (wasTried(TriedTask{Task1Name, TaskRunTime})) return;
    if (taskClock_.beep)
        taskClock_.beep();
    else
        QApplication::beep();
    ClickControl(*RunTaskCmd_);
}

double FormMain::taskClockNow() const { return taskClock_.now ? taskClock_.now() : automation::Now(); }

bool FormMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched != RunTaskCmd_) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease) {
        runDueTasks();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) return true;  // its click does nothing
    return QWidget::eventFilter(watched, event);
}

void FormMain::runDueTasks() {
    const double clicked = taskClockNow();
    triedTasks_.push_back(TriedTask{Task1Name, TaskRunTime});
    try {
        if (entries_.RunDueTasks) entries_.RunDueTasks(context_, *this);
    } catch (const std::exception& error) {
        context_.userInterface().message(ErrorDescription(error));
    } catch (...) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
    // a failed run too: the timer goes on with what the schedule says now
    scheduleNextUntriedTask(clicked);
}

}  // namespace tarnwick
