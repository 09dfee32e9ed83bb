/*
 * Runs due tasks one after another and records how each ended. RunTask claims the row, times the
 * run and writes the mark; between these, RunTaskJob opens the task's log, runs the job through a
 * batch interpreter inside one engine call and turns the result into notes. The log stays open
 * after that call, so that RunTask can still write a failed mark to it before closing it. Messages
 * and questions raised meanwhile go to the log through LoggingUserInterface.
 */
#include "core/jobs/task_runner.h"

#include "common/framework/engine_runner.h"
#include "common/framework/shared_procedures.h"
#include "core/jobs/program_batch_host.h"

#include "ado/locked_file_failure.h"
#include "automation/engine_error.h"
#include "automation/vb_date.h"
#include "automation/vb_text.h"
#include "zelk/tarnwick.h"
#include "zelk/user_interface.h"

#include <cmath>

namespace tarnwick {

std::int32_t SecondsBetween(double start, double end) {
    // Date-times count in days, so a difference of 0.25 gives 0.25 * 24 * 3600 = 21600 seconds.
    // The absolute value keeps the length from going negative when the clock is set back during a
    // run.
    return static_cast<std::int32_t>(std::nearbyint(std::fabs(end - start) * 24 * 3600));
}

void LoggingUserInterface::message(const std::string& text, const std::string&, ui::Icon) { writeLog_(text); }

ui::Answer LoggingUserInterface::question(const std::string& text, const std::string&, ui::Buttons buttons, ui::Icon,
                                          int defaultButton) {
    // Nobody is there to answer, so the text is logged and the default answer returned at once.
    writeLog_(text);
    return ui::defaultAnswer(buttons, defaultButton);
}

std::optional<std::string> LoggingUserInterface::input(const std::string& prompt, const std::string&,
                                                       const std::string& defaultText) {
    writeLog_(prompt);
    return defaultText;
}

void LoggingUserInterface::progressLine(const std::string&) {}

// The logging interface calls back through the captured this, so it must not be used once this
// runner is gone.
TaskRunner::TaskRunner(EngineRunner& engine, JobStore& store, JobRunner runner, Clock now)
    : engine_(engine),
      store_(store),
      runner_(std::move(runner)),
      now_(std::move(now)),
      logging_(std::make_shared<LoggingUserInterface>([this](const std::string& line) { WriteLog(line); })) {}

void TaskRunner::WriteLog(const std::string& line) { engine_.engine().WriteLogFile(line, false); }

std::vector<DueTask> TaskRunner::LoadDueTasks() {
    // The store raises for a user without an id; here that simply means no tasks.
    if (store_.userId().empty()) return {};
    return store_.dueTasks(now_());
}

bool TaskRunner::RunJobLogged(BatchInterpreter& interpreter, const std::string& jobName, JobStatus& jobStatus,
                              std::string& failure) {
    WriteLog("Job " + jobName + " started at " + automation::dateText(now_()));
    bool failed = false;
    try {
        const JobOutcome outcome = interpreter.RunJob(jobName, &jobStatus);
        // a job of the script that failed fails the task, even when the script went on
        const std::optional<std::string>& inner = interpreter.firstJobFailure();
        failed = !outcome.ok || inner.has_value();
        // The first failure inside the script takes precedence: a script that went on and ended
        // well still fails with that job's reason.
        failure = inner ? *inner : outcome.failure;
    } catch (const automation::EngineError& error) {
        failed = true;
        failure = ErrorDescription(error);
        // Logged here because the rethrow skips the common failure line below; RunTaskJob turns
        // the cancellation into the task's notes.
        if (isCancellation(error)) {
            WriteLog("Job " + jobName + " failed. " + failure);
            throw;
        }
    } catch (const std::exception& error) {
        failed = true;
        failure = ErrorDescription(error);
    }
    if (failed) {
        WriteLog("Job " + jobName + " failed. " + failure);
        return false;
    }
    WriteLog("Job " + jobName + " done at " + automation::dateText(now_()));
    return true;
}

void TaskRunner::RunAllTasks(const std::vector<DueTask>& tasks) {
    JobStatus jobStatus;
    // Set once for the whole list: all tasks share this status, and it is not reset between them.
    for (const char* name : {"CHECK1", "CHECK2", "ACTION3"}) jobStatus.add("FALSE", name);
    const JobInfoCollection jobs = LoadUserJobs(store_);
    for (const DueTask& task : tasks) RunTask(task, jobs, jobStatus);
}

std::optional<std::string> TaskRunner::RunTaskJob(const DueTask& task, const JobInfoCollection& jobs,
                                                  JobStatus& jobStatus) {
    std::string logFailure;
    std::optional<std::string> jobFailure;
    try {
        engine_.run("Running the task " + task.jobName, [&](zelk::ITarnwick& engine) {
            if (!automation::Trim(task.logFileName).empty()) {
                try {
                    engine.OpenLogFile(task.logFileName);
                } catch (const std::exception& error) {
                    logFailure = ErrorDescription(error);  // the job runs; its lines are dropped
                }
            }
            // the engine object's messages go to the task's log while the task runs
            engine.SetUserInterface(logging_);
            // Restores the interface on every way out, exceptions included. Being declared before
            // the host and the interpreter, it is destroyed after them.
            struct ProgramInterfaceBack {
                zelk::ITarnwick& engine;
                ~ProgramInterfaceBack() { engine.SetUserInterface(nullptr); }
            } back{engine};
            // Jobs that the script starts get the logging interface too, so their messages end up
            // in the same log.
            ProgramBatchHost host(engine_, store_, *logging_, [this](JobTable table, const std::string& name) {
                return runner_(table, name, *logging_);
            });
            BatchInterpreter interpreter(host, jobs);
            std::string failure;
            if (!RunJobLogged(interpreter, task.jobName, jobStatus, failure)) jobFailure = failure;
        });
    } catch (const automation::EngineError& error) {
        jobFailure = isCancellation(error) ? "cancelled" : ErrorDescription(error);
    } catch (const std::exception& error) {
        jobFailure = ErrorDescription(error);
    }
    // A job failure outranks a log failure. A cancelled run gives "failed: cancelled", while a log
    // that would not open leaves its bare reason, since the job itself worked.
    if (jobFailure) return FailedRunNotes(*jobFailure);
    if (!logFailure.empty()) return logFailure;
    return std::nullopt;
}

void TaskRunner::RunTask(const DueTask& task, const JobInfoCollection& jobs, JobStatus& jobStatus) {
    // False means the row was not changed to RUNNING by this call, so the task is neither run nor
    // marked here.
    if (!store_.claimTask(task.jobName)) return;
    const double start = now_();
    const std::optional<std::string> notes = RunTaskJob(task, jobs, jobStatus);
    // Measured before the mark is written, so that waiting for the database does not count as run
    // time.
    const std::int32_t used = SecondsBetween(start, now_());
    try {
        store_.markTaskDone(task.jobName, notes, start, used);
    } catch (const std::exception& error) {
        if (pendingMarks_ && ado::isLockedFileFailure(error)) {
            // another program holds the file: the task ran, and its mark follows at a later tick
            pendingMarks_->add({store_.userId(), task.jobName, notes, start, used, task.logFileName});
        } else {
            // the row stays RUNNING until the next log-on finishes it; the task's log says why
            const std::string why = ErrorDescription(error);
            engine_.run("Writing the task's log", [&](zelk::ITarnwick&) { WriteLog(why); });
        }
    }
    if (!automation::Trim(task.logFileName).empty())
        engine_.run("Closing the task's log", [](zelk::ITarnwick& engine) { engine.CloseLogFile(); });
}

}  // namespace tarnwick
