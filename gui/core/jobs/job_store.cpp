/*
 * Reads and writes a registered user's tasks and jobs as rows of the application database. Rows
 * are read through readRows or readFirst, which hand each one to a lambda that builds the result
 * and then close the recordset; writes bind their values by position. boundUserId checks the user
 * id each time a statement needs it, so a bad id raises before that statement runs. A task goes
 * from WAITING to RUNNING through claimTask and to DONE through the marking methods, with
 * conditions inside the UPDATE statements guarding the steps. Validation rules hang on their job's
 * id, not on the user.
 */
#include "core/jobs/job_store.h"

#include "common/framework/shared_procedures.h"
#include "common/store/ado_helpers.h"
#include "common/store/app_db_statements.h"

#include "ado/recordset.h"
#include "automation/vb_date.h"

#include <array>
#include <functional>
#include <memory>

namespace tarnwick {
namespace {

using automation::Variant;
using Values = std::vector<Variant>;

// The order has to follow the values of JobTable, because JobTableName and JobTableNamed turn the
// enum value into a place in this array and back. A new table needs the same place in both.
constexpr std::array<const char*, 4> kJobTableNames{"DATA_TRANS_JOB", "VALIDATION_JOB", "BATCH_JOB", "COPY_DB"};
constexpr const char* kUnregisteredText = "Jobs and tasks are kept only for a registered user.";
// Stored at the start of NOTES and looked for there again, so a change of this text would make
// failures already in the table read as ordinary notes.
constexpr std::string_view kFailedRun = "failed: ";

// The one form in which moments are bound, both when ASK_TIME is written and when dueTasks
// compares it, so the two sides of that comparison have the same layout.
Variant storedMoment(double moment) {
    return Variant(automation::isoDateText(moment) + " " + automation::isoTimeText(moment));
}

Variant textOrNull(const std::string& text) { return text.empty() ? Variant::null() : Variant(text); }

}  // namespace

std::string FailedRunNotes(const std::string& reason) { return std::string(kFailedRun) + reason; }

bool IsFailedRun(const std::string& notes) { return notes.starts_with(kFailedRun); }

const char* JobTableName(JobTable table) { return kJobTableNames[static_cast<std::size_t>(table)]; }

// The match is exact, letter case included: "BATCH_JOB" is found at place 2, while "batch_job"
// gives nullopt.
std::optional<JobTable> JobTableNamed(std::string_view tbl) {
    for (std::size_t i = 0; i < kJobTableNames.size(); ++i)
        if (tbl == kJobTableNames[i]) return static_cast<JobTable>(i);
    return std::nullopt;
}

JobStore::JobStore(std::shared_ptr<AppDatabase> database, std::string userId)
    : database_(std::move(database)), userId_(std::move(userId)) {}

// The id as the number the tables hold; an id that is empty or no whole number is no
// registered user, and binding 0 in its place would reach another user's rows or none silently.
Variant JobStore::boundUserId() const {
    // Eighteen digits at most, because any such number fits a 64-bit integer and stoll cannot run
    // out of range. "42" and "007" pass (the latter as 7); an empty id, "-5" and "1.5" do not.
    const bool digitsOnly =
        !userId_.empty() && userId_.size() <= 18 && userId_.find_first_not_of("0123456789") == std::string::npos;
    if (!digitsOnly) RaiseProgramError(3, kUnregisteredText);
    return Variant(std::int64_t{std::stoll(userId_)});
}

namespace {

// Each row of the statement made into a value.
template <typename Row>
std::vector<Row> readRows(AppDatabase& database, const std::string& statement, const Values& values,
                          const std::function<Row(ado::Fields&)>& make) {
    std::shared_ptr<ado::Recordset> rows = ReadAppDbRows(database, statement, values);
    std::vector<Row> made;
    // Making a value or moving to the next row may raise half way; the recordset is closed then
    // too, and the values made so far are dropped.
    try {
        for (; !rows->eof(); rows->moveNext()) made.push_back(make(rows->fields()));
    } catch (...) {  // any failure is raised again after this
        CloseAdoObject(rows);
        throw;
    }
    CloseAdoObject(rows);
    return made;
}

template <typename Row>
std::optional<Row> readFirst(AppDatabase& database, const std::string& statement, const Values& values,
                             const std::function<Row(ado::Fields&)>& make) {
    std::vector<Row> rows = readRows(database, statement, values, make);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::string text(ado::Fields& fields, const char* name) { return fields.item(name).value().toString(); }

}  // namespace

// --- TASK

std::vector<TaskEntry> JobStore::taskList() {
    // There is no ORDER BY, so the tasks come in whatever order the database gives; a caller that
    // needs an order has to sort.
    return readRows<TaskEntry>(
        *database_, "SELECT JOB_NAME, STATUS, NOTES FROM [zelk_default_dbalias].TASK WHERE USER_ID = ?",
        {boundUserId()}, [](ado::Fields& f) {
            return TaskEntry{text(f, "JOB_NAME"), text(f, "STATUS"), f.item("NOTES").value().textOrEmpty()};
        });
}

std::optional<Task> JobStore::readTask(const std::string& jobName) {
    return readFirst<Task>(*database_,
                           "SELECT JOB_NAME, LOG_FILE_NAME, STATUS, ASK_TIME, RUN_TIME, TIME_USED, NOTES FROM "
                           "[zelk_default_dbalias].TASK WHERE USER_ID = ? AND JOB_NAME = ?",
                           {boundUserId(), Variant(jobName)}, [](ado::Fields& f) {
                               // RUN_TIME and TIME_USED start as nullopt and are filled in below
                               // only when they are not NULL, which keeps a missing time apart
                               // from a time of 0.
                               Task task{text(f, "JOB_NAME"),
                                         text(f, "LOG_FILE_NAME"),
                                         text(f, "STATUS"),
                                         f.item("ASK_TIME").value().toDate(),
                                         std::nullopt,
                                         std::nullopt,
                                         f.item("NOTES").value().textOrEmpty()};
                               if (const Variant run = f.item("RUN_TIME").value(); !run.isNull())
                                   task.runTime = run.toDate();
                               if (const Variant used = f.item("TIME_USED").value(); !used.isNull())
                                   task.timeUsed = used.toInt32();
                               return task;
                           });
}

void JobStore::insertTask(const std::string& jobName, const std::string& logFileName, const std::string& status,
                          double askTime) {
    WriteAppDb(*database_,
               "INSERT INTO [zelk_default_dbalias].TASK (USER_ID, JOB_NAME, LOG_FILE_NAME, STATUS, ASK_TIME) "
               "VALUES (?, ?, ?, ?, ?)",
               {boundUserId(), Variant(jobName), Variant(logFileName), Variant(status), storedMoment(askTime)});
}

TaskChange JobStore::updateTask(const std::string& jobName, const std::string& logFileName, const std::string& status,
                                double askTime) {
    // The status test is part of the UPDATE itself, so no other run can claim the task between a
    // check and the write. STATUS IS NULL is named on its own because NULL <> 'RUNNING' is not
    // true in SQL, and such a row would otherwise be passed over. The values follow the question
    // marks: the three new ones first, then user and job.
    const std::int64_t written =
        WriteAppDb(*database_,
                   "UPDATE [zelk_default_dbalias].TASK SET LOG_FILE_NAME = ?, STATUS = ?, ASK_TIME = ? "
                   "WHERE USER_ID = ? AND JOB_NAME = ? AND (STATUS IS NULL OR STATUS <> 'RUNNING')",
                   {Variant(logFileName), Variant(status), storedMoment(askTime), boundUserId(), Variant(jobName)});
    return taskChange(written, jobName);
}

TaskChange JobStore::deleteTask(const std::string& jobName) {
    const std::int64_t deleted =
        WriteAppDb(*database_,
                   "DELETE FROM [zelk_default_dbalias].TASK "
                   "WHERE USER_ID = ? AND JOB_NAME = ? AND (STATUS IS NULL OR STATUS <> 'RUNNING')",
                   {boundUserId(), Variant(jobName)});
    return taskChange(deleted, jobName);
}

// A row that the statement left although it stands in the table was running when it ran.
TaskChange JobStore::taskChange(std::int64_t rows, const std::string& jobName) {
    if (rows > 0) return TaskChange::Written;
    // Zero rows can mean a running task or no task, and only this second read tells them apart. It
    // comes after the statement, so a task removed in between is reported as Gone.
    return readTask(jobName) ? TaskChange::Running : TaskChange::Gone;
}

// Reading claims nothing: a task listed here may be taken by another run before the caller gets to
// it, so claimTask has to succeed before the work starts. A task whose ASK_TIME equals now is
// already due, and the earliest comes first.
std::vector<DueTask> JobStore::dueTasks(double now) {
    return readRows<DueTask>(
        *database_,
        "SELECT JOB_NAME, ASK_TIME, LOG_FILE_NAME FROM [zelk_default_dbalias].TASK "
        "WHERE USER_ID = ? AND STATUS = 'WAITING' AND ASK_TIME <= ? ORDER BY ASK_TIME",
        {boundUserId(), storedMoment(now)}, [](ado::Fields& f) {
            return DueTask{text(f, "JOB_NAME"), f.item("ASK_TIME").value().toDate(), text(f, "LOG_FILE_NAME")};
        });
}

bool JobStore::claimTask(const std::string& jobName) {
    // Test and change are one statement. Of two callers that claim the same waiting task, the
    // first changes one row and gets true; the second finds RUNNING, changes 0 rows and gets
    // false.
    return WriteAppDb(*database_,
                      "UPDATE [zelk_default_dbalias].TASK SET STATUS = 'RUNNING' "
                      "WHERE USER_ID = ? AND JOB_NAME = ? AND STATUS = 'WAITING'",
                      {boundUserId(), Variant(jobName)}) == 1;
}

// Ends all RUNNING tasks of the user and cannot tell an abandoned one from one still at work, so
// it belongs at a moment when no run is under way. RUN_TIME and TIME_USED keep what they held
// before.
void JobStore::finishInterruptedTasks(const std::string& reason) {
    WriteAppDb(
        *database_,
        "UPDATE [zelk_default_dbalias].TASK SET STATUS = 'DONE', NOTES = ? WHERE USER_ID = ? AND STATUS = 'RUNNING'",
        {Variant(FailedRunNotes(reason)), boundUserId()});
}

namespace {

// The rows a task's DONE mark changed; a run without notes clears those of an earlier run: a
// failure shown must be this run's.
std::int64_t writeDoneMark(AppDatabase& database, bool onlyRunning, const Variant& userId, const std::string& jobName,
                           const std::optional<std::string>& notes, double runTime, std::int32_t timeUsed) {
    return WriteAppDb(database,
                      std::string("UPDATE [zelk_default_dbalias].TASK SET STATUS = 'DONE', NOTES = ?, RUN_TIME = ?, "
                                  "TIME_USED = ? WHERE USER_ID = ? AND JOB_NAME = ?") +
                          (onlyRunning ? " AND STATUS = 'RUNNING'" : ""),
                      {notes ? Variant(*notes) : Variant::null(), storedMoment(runTime), Variant(timeUsed), userId,
                       Variant(jobName)});
}

}  // namespace

void JobStore::markTaskDone(const std::string& jobName, const std::optional<std::string>& notes, double runTime,
                            std::int32_t timeUsed) {
    // Marks the task whatever its status. The row count is dropped, so a task that is gone passes
    // without notice.
    writeDoneMark(*database_, false, boundUserId(), jobName, notes, runTime, timeUsed);
}

bool JobStore::markRunningTaskDone(const std::string& jobName, const std::optional<std::string>& notes, double runTime,
                                   std::int32_t timeUsed) {
    // False means that the task was no longer RUNNING or no longer there. After
    // finishInterruptedTasks, for example, the status is DONE, no row matches, and the failure
    // notes written there stay.
    return writeDoneMark(*database_, true, boundUserId(), jobName, notes, runTime, timeUsed) == 1;
}

std::vector<DueTask> JobStore::waitingTasks() {
    return readRows<DueTask>(
        *database_,
        "SELECT JOB_NAME, ASK_TIME, LOG_FILE_NAME FROM [zelk_default_dbalias].TASK "
        "WHERE USER_ID = ? AND STATUS = 'WAITING' ORDER BY ASK_TIME, JOB_NAME",
        {boundUserId()}, [](ado::Fields& f) {
            return DueTask{text(f, "JOB_NAME"), f.item("ASK_TIME").value().toDate(), text(f, "LOG_FILE_NAME")};
        });
}

// --- DATA_TRANS_JOB

std::optional<DataTransJob> JobStore::readDataTransJob(const std::string& jobName) {
    return readFirst<DataTransJob>(
        *database_,
        "SELECT JOB_TYPE, ACTION_CODE, SOURCE_TABLE, SOURCE_FIELDS, SOURCE_FILTER, TARGET_TABLE, TARGET_FIELDS, "
        "TARGET_FILTER, DESCRIPTION FROM [zelk_default_dbalias].DATA_TRANS_JOB WHERE USER_ID = ? AND JOB_NAME = ?",
        {boundUserId(), Variant(jobName)}, [&](ado::Fields& f) {
            // A NULL action code is read as 0, so the flag in the last group of the struct is what
            // tells it from a stored 0.
            const Variant action = f.item("ACTION_CODE").value();
            const auto isNull = [&f](const char* column) { return f.item(column).value().isNull(); };
            return DataTransJob{
                jobName,
                text(f, "JOB_TYPE"),
                action.isNull() ? 0 : action.toInt32(),
                text(f, "SOURCE_TABLE"),
                text(f, "SOURCE_FIELDS"),
                f.item("SOURCE_FILTER").value().textOrEmpty(),
                text(f, "TARGET_TABLE"),
                text(f, "TARGET_FIELDS"),
                f.item("TARGET_FILTER").value().textOrEmpty(),
                f.item("DESCRIPTION").value().textOrEmpty(),
                {action.isNull(), isNull("SOURCE_FILTER"), isNull("TARGET_FILTER"), isNull("DESCRIPTION")}};
        });
}

void JobStore::insertDataTransJob(const DataTransJob& job) {
    WriteAppDb(
        *database_,
        "INSERT INTO [zelk_default_dbalias].DATA_TRANS_JOB (USER_ID, JOB_NAME, JOB_TYPE, ACTION_CODE, "
        "SOURCE_TABLE, SOURCE_FIELDS, SOURCE_FILTER, TARGET_TABLE, TARGET_FIELDS, TARGET_FILTER, DESCRIPTION) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {boundUserId(), Variant(job.jobName), Variant(job.jobType), Variant(job.actionCode), Variant(job.sourceTable),
         Variant(job.sourceFields), textOrNull(job.sourceFilter), Variant(job.targetTable), Variant(job.targetFields),
         textOrNull(job.targetFilter), textOrNull(job.description)});
}

void JobStore::updateDataTransJob(const DataTransJob& job) {
    // The name picks the row and is not itself changed, so this cannot rename a job. The count of
    // changed rows is dropped, so a name without a row is not noticed here.
    WriteAppDb(*database_,
               "UPDATE [zelk_default_dbalias].DATA_TRANS_JOB SET JOB_TYPE = ?, ACTION_CODE = ?, SOURCE_TABLE = ?, "
               "SOURCE_FIELDS = ?, SOURCE_FILTER = ?, TARGET_TABLE = ?, TARGET_FIELDS = ?, TARGET_FILTER = ?, "
               "DESCRIPTION = ? WHERE USER_ID = ? AND JOB_NAME = ?",
               {Variant(job.jobType), Variant(job.actionCode), Variant(job.sourceTable), Variant(job.sourceFields),
                textOrNull(job.sourceFilter), Variant(job.targetTable), Variant(job.targetFields),
                textOrNull(job.targetFilter), textOrNull(job.description), boundUserId(), Variant(job.jobName)});
}

// --- VALIDATION_JOB and VALIDATION_RULE

std::optional<ValidationJob> JobStore::readValidationJob(const std::string& jobName) {
    return readFirst<ValidationJob>(
        *database_,
        "SELECT JOB_ID, JOB_TYPE, TABLE_NAME, KEY_FIELDS FROM [zelk_default_dbalias].VALIDATION_JOB "
        "WHERE USER_ID = ? AND JOB_NAME = ?",
        {boundUserId(), Variant(jobName)}, [&](ado::Fields& f) {
            return ValidationJob{f.item("JOB_ID").value().toInt32(), jobName, text(f, "JOB_TYPE"),
                                 f.item("TABLE_NAME").value().textOrEmpty(), text(f, "KEY_FIELDS")};
        });
}

std::vector<ValidationRule> JobStore::readValidationRules(std::int32_t jobId) {
    // The job id alone picks the rows; readValidationJob and validationJobId give that id for a
    // job of this user. ORDER BY RULE_NO gives the rules back in the order in which
    // replaceValidationRules numbered them.
    return readRows<ValidationRule>(
        *database_,
        "SELECT RULE, ERROR_MESSAGE FROM [zelk_default_dbalias].VALIDATION_RULE WHERE JOB_ID = ? ORDER BY RULE_NO",
        {Variant(jobId)}, [](ado::Fields& f) {
            return ValidationRule{text(f, "RULE"), text(f, "ERROR_MESSAGE")};
        });
}

void JobStore::insertValidationJob(const ValidationJob& job) {
    // The id held in job is not written. Rules need the id of the stored row, which
    // validationJobId can read once this insert is done.
    WriteAppDb(
        *database_,
        "INSERT INTO [zelk_default_dbalias].VALIDATION_JOB (USER_ID, JOB_NAME, JOB_TYPE, TABLE_NAME, KEY_FIELDS) "
        "VALUES (?, ?, ?, ?, ?)",
        {boundUserId(), Variant(job.jobName), Variant(job.jobType), Variant(job.tableName), Variant(job.keyFields)});
}

void JobStore::updateValidationJob(const ValidationJob& job) {
    WriteAppDb(
        *database_,
        "UPDATE [zelk_default_dbalias].VALIDATION_JOB SET JOB_TYPE = ?, TABLE_NAME = ?, KEY_FIELDS = ? "
        "WHERE USER_ID = ? AND JOB_NAME = ?",
        {Variant(job.jobType), Variant(job.tableName), Variant(job.keyFields), boundUserId(), Variant(job.jobName)});
}

std::optional<std::int32_t> JobStore::validationJobId(const std::string& jobName) {
    return readFirst<std::int32_t>(
        *database_, "SELECT JOB_ID FROM [zelk_default_dbalias].VALIDATION_JOB WHERE USER_ID = ? AND JOB_NAME = ?",
        {boundUserId(), Variant(jobName)}, [](ado::Fields& f) { return f.item("JOB_ID").value().toInt32(); });
}

namespace {

AppDbStatement deleteRulesStatement(std::int32_t jobId) {
    return {"DELETE FROM [zelk_default_dbalias].VALIDATION_RULE WHERE JOB_ID = ?", {Variant(jobId)}};
}

AppDbStatement insertRuleStatement(std::int32_t jobId, std::int32_t ruleNo, const ValidationRule& rule) {
    return {
        "INSERT INTO [zelk_default_dbalias].VALIDATION_RULE (JOB_ID, RULE_NO, RULE, ERROR_MESSAGE) "
        "VALUES (?, ?, ?, ?)",
        {Variant(jobId), Variant(ruleNo), Variant(rule.rule), Variant(rule.errorMessage)}};
}

}  // namespace

void JobStore::deleteValidationRules(std::int32_t jobId) {
    const AppDbStatement statement = deleteRulesStatement(jobId);
    WriteAppDb(*database_, statement.text, statement.values);
}

void JobStore::insertValidationRule(std::int32_t jobId, std::int32_t ruleNo, const ValidationRule& rule) {
    const AppDbStatement statement = insertRuleStatement(jobId, ruleNo, rule);
    WriteAppDb(*database_, statement.text, statement.values);
}

void JobStore::replaceValidationRules(std::int32_t jobId, const std::vector<ValidationRule>& rules) {
    // The DELETE stands first, as it would otherwise take the new rules with it. RULE_NO is the
    // place in the list counted from 1: three rules make four statements, with the numbers 1, 2
    // and 3. An empty list leaves only the DELETE and so clears the job's rules.
    std::vector<AppDbStatement> statements{deleteRulesStatement(jobId)};
    for (std::size_t i = 0; i < rules.size(); ++i)
        statements.push_back(insertRuleStatement(jobId, static_cast<std::int32_t>(i + 1), rules[i]));
    // One transaction for all of them, so that an insert that fails does not leave the job with
    // its old rules gone and only some of the new ones.
    WriteAppDbInTransaction(*database_, statements);
}

// --- BATCH_JOB

std::optional<std::string> JobStore::readBatchJobDef(const std::string& jobName) {
    // The result is nullopt when the user has no such job, and an empty string when the job exists
    // but its JOB_DEF is NULL or empty.
    return readFirst<std::string>(
        *database_, "SELECT JOB_DEF FROM [zelk_default_dbalias].BATCH_JOB WHERE USER_ID = ? AND JOB_NAME = ?",
        {boundUserId(), Variant(jobName)}, [](ado::Fields& f) { return f.item("JOB_DEF").value().textOrEmpty(); });
}

void JobStore::insertBatchJob(const std::string& jobName, const std::string& jobDef) {
    WriteAppDb(*database_,
               "INSERT INTO [zelk_default_dbalias].BATCH_JOB (USER_ID, JOB_NAME, JOB_TYPE, JOB_DEF) "
               "VALUES (?, ?, 'JOB_BATCH', ?)",
               {boundUserId(), Variant(jobName), Variant(jobDef)});
}

void JobStore::updateBatchJob(const std::string& jobName, const std::string& jobDef) {
    WriteAppDb(*database_, "UPDATE [zelk_default_dbalias].BATCH_JOB SET JOB_DEF = ? WHERE USER_ID = ? AND JOB_NAME = ?",
               {Variant(jobDef), boundUserId(), Variant(jobName)});
}

// --- Q_ALL_JOBS

std::int32_t JobStore::countJobsNamed(const std::string& jobName) {
    return ReadAppDbValue(*database_,
                          "SELECT COUNT(*) FROM [zelk_default_dbalias].Q_ALL_JOBS WHERE USER_ID = ? AND JOB_NAME = ?",
                          {boundUserId(), Variant(jobName)})
        .toInt32();
}

std::vector<JobEntry> JobStore::allJobs() {
    return readRows<JobEntry>(*database_,
                              "SELECT JOB_NAME, JOB_TYPE, TBL FROM [zelk_default_dbalias].Q_ALL_JOBS WHERE USER_ID = ?",
                              {boundUserId()}, [](ado::Fields& f) {
                                  return JobEntry{text(f, "JOB_NAME"), text(f, "JOB_TYPE"), text(f, "TBL")};
                              });
}

std::vector<std::string> JobStore::jobNames() {
    return readRows<std::string>(*database_, "SELECT JOB_NAME FROM [zelk_default_dbalias].Q_ALL_JOBS WHERE USER_ID = ?",
                                 {boundUserId()}, [](ado::Fields& f) { return text(f, "JOB_NAME"); });
}

std::vector<JobEntry> JobStore::jobTables(const JobTypeFilter& filter) {
    std::string statement = "SELECT JOB_NAME, TBL FROM [zelk_default_dbalias].Q_ALL_JOBS WHERE USER_ID = ?";
    Values values{boundUserId()};
    // The condition and its value are added together and last, which keeps question marks and
    // values in step. An empty filter adds neither and lists all the user's jobs.
    if (!filter.empty()) {
        statement += " AND JOB_TYPE LIKE ?";
        values.emplace_back(filter.likePattern);
    }
    return readRows<JobEntry>(*database_, statement, values, [](ado::Fields& f) {
        return JobEntry{text(f, "JOB_NAME"), {}, text(f, "TBL")};
    });
}

// --- any job table

void JobStore::deleteJob(JobTable table, const std::string& jobName) {
    // A table name cannot be bound as a value, so it is joined into the text from the fixed list
    // of names. Only the job's own row is named here: when the rules of a validation job are to go
    // too, its id has to be read before this call, since validationJobId looks it up in that row.
    WriteAppDb(*database_,
               std::string("DELETE FROM [zelk_default_dbalias].") + JobTableName(table) +
                   " WHERE USER_ID = ? AND JOB_NAME = ?",
               {boundUserId(), Variant(jobName)});
}

}  // namespace tarnwick
