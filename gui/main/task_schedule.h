#pragma once
// The main window's task schedule, a part of the window: the time of the user's earliest
// waiting task, checked at each tick of the job timer (a minute); when it has come, a beep and a
// click of the hidden button RunTaskCmd start the task runner, after which the next time is
// read. The button and the timer are the window's controls, made by the schedule. The
// time, the task's name and the auto-run switch are kept in the window's public fields
// TaskRunTime, Task1Name and AutoRun, where the job windows read them.

#include "core/jobs/pending_task_marks.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QEvent;
class QPushButton;
class QTimer;

namespace tarnwick {

class FormMain;
class ProgramContext;

class TaskSchedule : public QObject {
public:
    // What the schedule takes the time from and how it beeps; the system's by default.
    struct Clock {
        std::function<double()> now;
        std::function<void()> beep;
    };

    // The schedule with the window's hidden button and job timer, stopped; a child of form.
    explicit TaskSchedule(FormMain& form);

    QPushButton& RunTaskCmd() const { return runTaskCmd_; }
    QTimer& JobTimer() const { return jobTimer_; }

    // Reads the asking time and job name of the user's earliest waiting task that was not tried
    // at that time already into TaskRunTime and Task1Name; a year ahead and no name when there
    // is none or it cannot be read. When another program held the application database for the
    // whole wait, both stay as they were and the next tick reads them again.
    void ScheduleNextTask();
    // The task editor's news of a task saved or deleted.
    void UpdateTaskRunTime(const std::string& jobName, double askTime, bool deleted);
    // "Auto Run Switch": the automatic run of tasks on or off.
    void AutoRunSwitch();
    void setAutoRun(bool on);
    // A tick of JobTimer: when TaskRunTime has come, a beep and a click of RunTaskCmd. A task
    // that a click found due and left waiting (no runner, or a failed run) is tried again only
    // for a new due time; later tasks do not wait behind it. A run that met the application
    // database locked by another program tried nothing: its tasks are tried again at the next
    // ticks. The DONE marks of tasks that ran while the file was held (pendingTaskMarks) are
    // written first, at the first tick that finds it free.
    void JobTimer_Timer();
    PendingTaskMarks& pendingTaskMarks() { return pendingMarks_; }
    // At start-up, before the tasks left RUNNING are finished: the marks that programs of this
    // program folder kept when they ended are written, each for the user whose task ran; those
    // that meet the application database locked are kept, as the schedule's own are.
    void writeSavedMarks();
    // When the program ends: the marks still kept are saved in the program folder for the next
    // start; a failure to save them is said in a message.
    void saveKeptMarks();
    // At log-on, when no other instance runs: tasks left RUNNING by a run that ended with its
    // program are made DONE.
    void finishInterruptedTaskRuns();

    void setClock(Clock clock) { clock_ = std::move(clock); }
    // The current moment as the schedule and the task runner take it.
    double now() const;

protected:
    // The mouse-up of the hidden button RunTaskCmd runs the due tasks.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Tasks (by name and due time) still waiting after a click found them due.
    struct TriedTask {
        std::string name;
        double time = 0;
        bool operator==(const TriedTask&) const = default;
    };
    bool wasTried(const TriedTask& task) const;
    // triedUpTo: the time of a click just made; tasks due by then that still wait were tried.
    void scheduleNextUntriedTask(std::optional<double> triedUpTo);
    void waitAYear();
    void writePendingMarks();
    void runDueTasks();

    FormMain& form_;
    ProgramContext& context_;
    QPushButton& runTaskCmd_;
    QTimer& jobTimer_;
    Clock clock_;
    std::vector<TriedTask> triedTasks_;
    PendingTaskMarks pendingMarks_;
    // The last reading of the next time met the application database locked: the next tick
    // reads again, with the tried time of that reading.
    bool scheduleUnread_ = false;
    std::optional<double> unreadTriedUpTo_;
};

}  // namespace tarnwick
