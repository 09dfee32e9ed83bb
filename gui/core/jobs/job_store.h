#pragma once
// A registered user's saved jobs and scheduled tasks in the application database: one method
// per statement that the job editors, the task dialog, the task runner and the job runners run
// on the tables TASK, DATA_TRANS_JOB, VALIDATION_JOB, VALIDATION_RULE, BATCH_JOB and the job
// list Q_ALL_JOBS. Every value is bound; USER_ID is bound as a number and limits every
// statement but those on a validation job's rules, which go by JOB_ID. A user without a
// registered id has no jobs: every statement that needs the id raises instead of running.
// Date-times are stored as "yyyy-mm-dd hh:mm:ss" and read as Automation dates. Statements run
// on the engine thread (app_db_statements.h); failures reach the caller.

#include "automation/variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

class AppDatabase;

// The tables that hold jobs, as TBL of Q_ALL_JOBS names them.
enum class JobTable { DataTransJob, ValidationJob, BatchJob, CopyDb };
const char* JobTableName(JobTable table);
// The table a TBL value names, compared exactly; none for any other text.
std::optional<JobTable> JobTableNamed(std::string_view tbl);

// A condition on JOB_TYPE that the calling code fixes: all jobs, or the types LIKE a pattern
// (the pattern is bound, never spliced).
struct JobTypeFilter {
    std::string likePattern;  // "" for every job
    static JobTypeFilter all() { return {}; }
    static JobTypeFilter like(std::string pattern) { return {std::move(pattern)}; }
    bool empty() const { return likePattern.empty(); }
};
// The data-management jobs ("COMPARE_DATA", "TRANSFER_DATA", ...): their types end in DATA.
inline JobTypeFilter DataJobTypes() { return JobTypeFilter::like("%_DATA"); }

struct TaskEntry {
    std::string jobName;
    std::string status;
    std::string notes;  // "" when Null
};

struct Task {
    std::string jobName;
    std::string logFileName;
    std::string status;  // "WAITING", "INACTIVE", "DONE" or "RUNNING"
    double askTime = 0;
    std::optional<double> runTime;         // none until the first run
    std::optional<std::int32_t> timeUsed;  // seconds; none until the first run
    std::string notes;                     // what the last run left; "" when Null
};

// The notes of a task whose job failed: "failed: " and the reason. A task stays DONE after a
// failed run; its notes tell the two apart.
std::string FailedRunNotes(const std::string& reason);
bool IsFailedRun(const std::string& notes);

// What became of the task row that the task window changes or deletes: written, or left as it
// is because a task runner has claimed it ("RUNNING") or because it is gone.
enum class TaskChange { Written, Running, Gone };

struct DueTask {
    std::string jobName;
    double askTime = 0;
    std::string logFileName;
};

struct DataTransJob {
    std::string jobName;
    std::string jobType;
    std::int32_t actionCode = 0;  // a Null reads as 0
    std::string sourceTable;
    std::string sourceFields;
    std::string sourceFilter;  // the filters and the description read as "" when Null
    std::string targetTable;
    std::string targetFields;
    std::string targetFilter;
    std::string description;
    // Which of the columns that read as 0 or "" were Null (a Null code leaves the job type's
    // first checks in the editor).
    struct Nulls {
        bool actionCode = false;
        bool sourceFilter = false;
        bool targetFilter = false;
        bool description = false;
    } nulls{};
};

struct ValidationJob {
    std::int32_t jobId = 0;  // assigned by the database on insert
    std::string jobName;
    std::string jobType;    // "VALIDATION" or "VALIDATION_UDF"
    std::string tableName;  // a Null reads as ""
    std::string keyFields;
};

struct ValidationRule {
    std::string rule;
    std::string errorMessage;
};

// A row of Q_ALL_JOBS.
struct JobEntry {
    std::string jobName;
    std::string jobType;
    std::string tbl;
};

class JobStore {
public:
    // The user's store on the application database.
    JobStore(std::shared_ptr<AppDatabase> database, std::string userId);

    const std::string& userId() const { return userId_; }
    const std::shared_ptr<AppDatabase>& database() const { return database_; }

    // --- TASK
    std::vector<TaskEntry> taskList();
    std::optional<Task> readTask(const std::string& jobName);
    void insertTask(const std::string& jobName, const std::string& logFileName, const std::string& status,
                    double askTime);
    // Neither statement touches a running task: a runner may claim it after the window read it.
    TaskChange updateTask(const std::string& jobName, const std::string& logFileName, const std::string& status,
                          double askTime);
    TaskChange deleteTask(const std::string& jobName);
    // The user's waiting tasks whose asking time is not later than now, earliest first.
    std::vector<DueTask> dueTasks(double now);
    // "RUNNING" for a waiting task: true when this call changed its row, so that of two
    // programs on one application database only one runs the task.
    bool claimTask(const std::string& jobName);
    // Every task of the user left "RUNNING" (a run that was interrupted) made "DONE" as a failed
    // run, the reason in its notes.
    void finishInterruptedTasks(const std::string& reason);
    // "DONE", with the run's start and length and the run's notes (Null without any).
    void markTaskDone(const std::string& jobName, const std::optional<std::string>& notes, double runTime,
                      std::int32_t timeUsed);
    // The same for a task that is still "RUNNING" (the mark of a run, written after it): false,
    // with nothing changed, for one that is not (finished by a later log-on, or gone).
    bool markRunningTaskDone(const std::string& jobName, const std::optional<std::string>& notes, double runTime,
                             std::int32_t timeUsed);
    // The user's waiting tasks, earliest first, for the main window's schedule: overdue ones
    // included, so that a task missed while the program was closed runs at the timer's first tick.
    std::vector<DueTask> waitingTasks();

    // --- DATA_TRANS_JOB
    std::optional<DataTransJob> readDataTransJob(const std::string& jobName);
    void insertDataTransJob(const DataTransJob& job);
    void updateDataTransJob(const DataTransJob& job);

    // --- VALIDATION_JOB and VALIDATION_RULE
    std::optional<ValidationJob> readValidationJob(const std::string& jobName);
    std::vector<ValidationRule> readValidationRules(std::int32_t jobId);
    void insertValidationJob(const ValidationJob& job);
    void updateValidationJob(const ValidationJob& job);
    std::optional<std::int32_t> validationJobId(const std::string& jobName);
    void deleteValidationRules(std::int32_t jobId);
    void insertValidationRule(std::int32_t jobId, std::int32_t ruleNo, const ValidationRule& rule);
    // The job's rules replaced as a whole, numbered 1 to n in order: all or nothing.
    void replaceValidationRules(std::int32_t jobId, const std::vector<ValidationRule>& rules);

    // --- BATCH_JOB
    std::optional<std::string> readBatchJobDef(const std::string& jobName);
    void insertBatchJob(const std::string& jobName, const std::string& jobDef);
    void updateBatchJob(const std::string& jobName, const std::string& jobDef);

    // --- Q_ALL_JOBS
    // The user's jobs of that name (the name is new when this is 0).
    std::int32_t countJobsNamed(const std::string& jobName);
    std::vector<JobEntry> allJobs();
    std::vector<std::string> jobNames();
    // JOB_NAME and TBL (jobType left empty), with the caller's condition on JOB_TYPE.
    std::vector<JobEntry> jobTables(const JobTypeFilter& filter);

    // --- any job table: the job's own row (its rules and copy rows go with it; its task stays)
    void deleteJob(JobTable table, const std::string& jobName);

    // The user id as the number the tables hold; raises for a user without a registered id.
    automation::Variant boundUserId() const;

private:
    TaskChange taskChange(std::int64_t rows, const std::string& jobName);

    std::shared_ptr<AppDatabase> database_;
    std::string userId_;
};

}  // namespace tarnwick
