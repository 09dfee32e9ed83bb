#pragma once
// The run of the user's due tasks without a window: each task is claimed (WAITING becomes
// RUNNING, so no second program runs it), its log opened, its job run through the batch
// interpreter between its "started" and "done" (or "failed.") lines, and the task made DONE
// with its start and the seconds it took; a job that failed leaves "failed: " and the reason in
// the task's notes. Messages of the run become lines of the task's log and questions take their
// default answers: nothing holds an unattended run. Each task's job is one engine call, so its
// progress window's Cancel ends that task (DONE, "failed: cancelled").

#include "core/jobs/batch_interpreter.h"
#include "core/jobs/job_status.h"
#include "core/jobs/job_store.h"
#include "core/jobs/pending_task_marks.h"

#include "ui/user_interface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

class EngineRunner;

// Whole seconds between two moments, either way round, a half rounded to the even neighbour.
std::int32_t SecondsBetween(double start, double end);

// The user interface of an unattended run: each message and question is written to the
// engine's open log; questions take their default answers and input boxes their default text.
class LoggingUserInterface : public ui::UserInterface {
public:
    explicit LoggingUserInterface(std::function<void(const std::string&)> writeLog) : writeLog_(std::move(writeLog)) {}

    void message(const std::string& text, const std::string& title = {}, ui::Icon icon = ui::Icon::None) override;
    ui::Answer question(const std::string& text, const std::string& title, ui::Buttons buttons,
                        ui::Icon icon = ui::Icon::Question, int defaultButton = 1) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                     const std::string& defaultText = {}) override;
    void progressLine(const std::string& line) override;

private:
    std::function<void(const std::string&)> writeLog_;
};

class TaskRunner {
public:
    using JobRunner = std::function<JobOutcome(JobTable, const std::string& jobName, ui::UserInterface&)>;
    using Clock = std::function<double()>;

    // engine: where each task's job runs (in the program, under the progress window of the
    // window that started the run).
    TaskRunner(EngineRunner& engine, JobStore& store, JobRunner runner, Clock now);

    // The user's waiting tasks whose time has come, earliest first; none without a user.
    std::vector<DueTask> LoadDueTasks();
    // Runs the tasks in order; a task that another run has claimed is passed over. When the
    // user's job list cannot be read, no task runs and all stay waiting. A task that cannot be
    // marked DONE stays RUNNING, with the failure in its log, and the run goes on; one that
    // meets the application database locked past the wait keeps its mark in the pending marks
    // given to keepLockedMarks (where there are any), to be written later.
    void RunAllTasks(const std::vector<DueTask>& tasks);
    void keepLockedMarks(PendingTaskMarks& pending) { pendingMarks_ = &pending; }
    // The job between its "started" and "done" lines; false, after a "failed." line, when it
    // failed (raised, or came back failed) or a job that its script ran failed, with the reason
    // in failure. The user's Cancel is raised.
    bool RunJobLogged(BatchInterpreter& interpreter, const std::string& jobName, JobStatus& jobStatus,
                      std::string& failure);

private:
    void RunTask(const DueTask& task, const JobInfoCollection& jobs, JobStatus& jobStatus);
    // The job of the task on the engine thread; the task's notes: the failure of its job, else
    // what else went wrong (a log that could not be opened), none when nothing did.
    std::optional<std::string> RunTaskJob(const DueTask& task, const JobInfoCollection& jobs, JobStatus& jobStatus);
    void WriteLog(const std::string& line);

    EngineRunner& engine_;
    JobStore& store_;
    JobRunner runner_;
    Clock now_;
    std::shared_ptr<LoggingUserInterface> logging_;
    PendingTaskMarks* pendingMarks_ = nullptr;
};

}  // namespace tarnwick
