#include "jobs/run_due_tasks.h"
#include "common/store/app_db_statements.h"

#include "core/jobrunners/job_runners.h"
#include "core/jobs/task_runner.h"
#include "jobs/dlg_task.h"

#include "main/form_main.h"
#include "main/task_schedule.h"

#include "common/framework/form_conventions.h"
#include "common/framework/my_msg_box.h"
#include "common/framework/program_context.h"

#include "automation/collection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

namespace tarnwick {
namespace {

constexpr std::int16_t kNoticeFontSize = 12;
// A notice that is never painted (no screen to paint on) does not hold the run longer.
constexpr qint64 kLongestPaintWaitMs = 3000;

// The main window busy for the whole run, its task list emptied afterwards.
class BusyRun {
public:
    explicit BusyRun(FormMain& main) : main_(main) { main_.ZelkIsBusy = true; }
    ~BusyRun() {
        if (main_.TaskCol) main_.TaskCol->clear();
        main_.ZelkIsBusy = false;
    }
    BusyRun(const BusyRun&) = delete;
    BusyRun& operator=(const BusyRun&) = delete;

    void holdTasks(const std::vector<DueTask>& tasks) {
        main_.TaskCol = std::make_shared<automation::Collection>();
        for (const DueTask& task : tasks)
            if (!main_.TaskCol->contains(task.jobName))
                main_.TaskCol->add(automation::Variant(task.jobName), task.jobName);
    }

private:
    FormMain& main_;
};

// "Task X is running." without its button and "Running Task" in the status bar, both put back
// when the run ends in any way.
class RunningTaskNotice {
public:
    RunningTaskNotice(ProgramContext& context, FormMain& main, const std::string& firstTask)
        : main_(main), keptStatus_(main.GetTaskStatus()) {
        myMsgBox& box = context.defaultInstance<myMsgBox>();
        box_ = &box;
        box.SetText("Task " + firstTask + " is running.", kNoticeFontSize);
        box.ButtonOff();
        box.show();
        main_.SetTaskStatus("Running Task");
        waitUntilPainted(box);
    }
    ~RunningTaskNotice() {
        if (box_) {
            box_->TurnOff();
            Unload(*box_);
        }
        if (!keptStatus_.empty()) main_.SetTaskStatus(keptStatus_);
    }
    RunningTaskNotice(const RunningTaskNotice&) = delete;
    RunningTaskNotice& operator=(const RunningTaskNotice&) = delete;

private:
    // The GUI thread waits for the engine during the run: the notice must be on screen first.
    static void waitUntilPainted(const myMsgBox& box) {
        QElapsedTimer waited;
        waited.start();
        while (!box.ready && waited.elapsed() < kLongestPaintWaitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!box.ready) QThread::msleep(2);
        }
    }

    FormMain& main_;
    std::string keptStatus_;
    QPointer<myMsgBox> box_;
};

// The tasks run with the main window busy and the notice shown; false when none was due.
bool RunTasksNow(ProgramContext& context, FormMain& main) {
    BusyRun busy(main);
    JobStore store(AppDatabaseOf(context, &main), context.userId());
    ProgramEngineRunner engine(context, &main);
    TaskRunner runner(
        engine, store,
        [&engine, &store](JobTable table, const std::string& jobName, ui::UserInterface& userInterface) {
            return JobRunners(engine, store, userInterface).Run(table, jobName);
        },
        [&main] { return main.taskClockNow(); });
    runner.keepLockedMarks(main.taskSchedule().pendingTaskMarks());
    const std::vector<DueTask> tasks = runner.LoadDueTasks();
    if (tasks.empty()) return false;
    RunningTaskNotice notice(context, main, tasks.front().jobName);
    busy.holdTasks(tasks);
    runner.RunAllTasks(tasks);
    return true;
}

}  // namespace

void RunDueTasks(ProgramContext& context, FormMain& main) {
    if (main.ZelkIsBusy || !main.AutoRun) return;
    // the open task windows show what the run did once the main window is free again
    if (RunTasksNow(context, main)) ShowFinishedTaskRuns(context);
}

}  // namespace tarnwick
