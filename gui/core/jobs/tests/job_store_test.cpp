// The job and task store on a fresh application database: every statement round-trips its
// row, names with quote and bracket characters are stored and found in any letter case, a
// user without a registered id reaches no row, and another program reading the file sees each
// job as soon as it is stored.

#include "core/jobs/job_store.h"

#include "common/store/app_db_statements.h"

#include "test_services.h"

#include "ado/connection.h"
#include "automation/engine_error.h"
#include "automation/vb_date.h"
#include "zelk/tarnwick.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace tarnwick;

namespace {

// Runs the job store against a real database in a temporary program folder, made for each test and
// removed after it. The fixture points TARNWICK_HOME at that folder, creates the engine and wraps
// the connection of its default alias in one database handle. Each store() call builds a new
// JobStore on that handle for user "1", so no test leans on state kept in a store object. Where a
// store reader would hide how a value is held, as with NULL against empty text, the test reads the
// column with its own SQL. The last test goes round the engine and opens the database file from
// the sqlite3 shell.
const std::vector<std::string> kAwkwardNames{"it's", "a+b", "[x]", "{y}"};

// A fresh program folder with the engine's application database, whose statements run where the
// test stands: no window, no engine thread, no QApplication.
class JobStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = tarnwick::testing::makeTempFolder("program-home");
        ::setenv("TARNWICK_HOME", home.c_str(), 1);
        // Must follow the setenv: the engine's database file has to land in the temporary folder,
        // where the last test opens it under home.
        engine = zelk::CreateTarnwick();
        database = std::make_shared<DirectAppDatabase>(engine->GetDbAlias("zelk_default_dbalias")->GetConnection());
    }

    // Releases from the user down to the used: the handle wrapping the engine's connection, then
    // the engine, and the folder last, once the test holds nothing open in it.
    void TearDown() override {
        database.reset();
        engine.reset();
        std::error_code ignored;
        // With the error code passed in, a folder that can't be removed doesn't throw out of the
        // teardown and fail a test that has passed.
        std::filesystem::remove_all(home, ignored);
    }

    JobStore store() { return JobStore(database, "1"); }

    // Counts the rows of all users, as the query has no user condition. The table name is joined
    // into the SQL text, so pass literal names only.
    std::int32_t rowsIn(const std::string& table) {
        return ReadAppDbValue(*database, "SELECT COUNT(*) FROM [zelk_default_dbalias]." + table, {}).toInt32();
    }

    // The values are positional, and neighbouring text fields would swap without a compile error.
    // The empty ninth value is the target filter, which the NULL check relies on.
    static DataTransJob transferJob(const std::string& name) {
        return {name, "TRANSFER_DATA", 3, "[pg].src", "*id, name", "id > 1", "[maria].tgt", "*id, name", "", "nightly"};
    }

    std::string home;
    std::shared_ptr<zelk::ITarnwick> engine;
    std::shared_ptr<AppDatabase> database;
};

TEST_F(JobStoreTest, TasksRoundTripByAwkwardNamesInAnyCase) {
    // A date here is a count of days with the time as a fraction: 20:15:30 is 72930 of 86400
    // seconds, about 0.844. So ask + 1 below is the same time on the next day.
    const double ask = automation::DateSerial(2026, 12, 14) + automation::TimeSerial(20, 15, 30);
    for (const std::string& name : kAwkwardNames) store().insertTask(name, "/tmp/" + name + ".log", "WAITING", ask);
    EXPECT_EQ(store().taskList().size(), kAwkwardNames.size());

    std::optional<Task> task = store().readTask("IT'S");
    ASSERT_TRUE(task);
    EXPECT_EQ(task->jobName, "it's");
    EXPECT_EQ(task->logFileName, "/tmp/it's.log");
    EXPECT_EQ(task->status, "WAITING");
    EXPECT_DOUBLE_EQ(task->askTime, ask);
    EXPECT_FALSE(task->runTime);
    EXPECT_FALSE(task->timeUsed);
    // Joining an empty string makes the result a text expression instead of the date column, so
    // the comparison is with the stored characters: year first, to the second.
    EXPECT_EQ(ReadAppDbValue(*database, "SELECT ASK_TIME || '' FROM [zelk_default_dbalias].TASK WHERE JOB_NAME = ?",
                             {automation::Variant("a+b")})
                  .toString(),
              "2026-12-14 20:15:30");

    // The row was stored as "{y}". The update finds it in the other case, and the read below uses
    // the first spelling again.
    store().updateTask("{Y}", "/tmp/other.log", "INACTIVE", ask + 1);
    task = store().readTask("{y}");
    EXPECT_EQ(task->logFileName, "/tmp/other.log");
    EXPECT_EQ(task->status, "INACTIVE");
    EXPECT_DOUBLE_EQ(task->askTime, ask + 1);

    store().markTaskDone("[X]", std::nullopt, ask + 2, 42);
    task = store().readTask("[x]");
    EXPECT_EQ(task->status, "DONE");
    EXPECT_DOUBLE_EQ(*task->runTime, ask + 2);
    EXPECT_EQ(*task->timeUsed, 42);
    // The task is already DONE at this point; marking it again must still replace its notes.
    store().markTaskDone("[x]", std::string("job not found"), ask + 3, 7);
    EXPECT_EQ(ReadAppDbValue(*database, "SELECT NOTES FROM [zelk_default_dbalias].TASK WHERE JOB_NAME = ?",
                             {automation::Variant("[x]")})
                  .toString(),
              "job not found");
    EXPECT_EQ(store().readTask("[X]")->notes, "job not found");
    // a later run without notes leaves none of the earlier run's
    store().markTaskDone("[x]", std::nullopt, ask + 4, 1);
    EXPECT_EQ(store().readTask("[X]")->notes, "");
    // FailedRunNotes words the reason so that IsFailedRun knows it again. The loop covers all four
    // tasks, so it also shows that the three without notes don't count as failed.
    store().markTaskDone("[x]", FailedRunNotes("gone"), ask + 5, 1);
    for (const TaskEntry& entry : store().taskList())
        EXPECT_EQ(IsFailedRun(entry.notes), entry.jobName == "[x]") << entry.jobName << ": " << entry.notes;

    store().deleteTask("A+B");
    EXPECT_FALSE(store().readTask("a+b"));
    EXPECT_EQ(store().taskList().size(), 3u);
    // another user sees none of them
    EXPECT_TRUE(JobStore(database, "2").taskList().empty());
}

TEST_F(JobStoreTest, ATaskIsDueFromItsAskingTimeToTheSecond) {
    const double now = automation::DateSerial(2026, 12, 14) + automation::TimeSerial(21, 0, 0);
    // The smallest step the test uses, 1/86400 of a day. It puts one task just past the limit and
    // others just before it.
    const double second = automation::TimeSerial(0, 0, 1);
    store().insertTask("now", "a.log", "WAITING", now);
    store().insertTask("later", "b.log", "WAITING", now + second);
    store().insertTask("earlier", "c.log", "WAITING", now - second);
    // This task and the next have a time already past, so only their status can keep them out of
    // the due list.
    store().insertTask("inactive", "d.log", "INACTIVE", now - second);
    store().insertTask("done", "e.log", "DONE", now - second);

    const std::vector<DueTask> due = store().dueTasks(now);
    ASSERT_EQ(due.size(), 2u);
    // "earlier" was stored after "now" but comes first, so the order is that of the asking times
    // and not of insertion.
    EXPECT_EQ(due[0].jobName, "earlier");
    EXPECT_EQ(due[1].jobName, "now");
    EXPECT_EQ(due[1].logFileName, "a.log");
    EXPECT_DOUBLE_EQ(due[1].askTime, now);

    // the schedule's tasks: every waiting one, earliest first, overdue or not
    std::vector<DueTask> waiting = store().waitingTasks();
    ASSERT_EQ(waiting.size(), 3u);
    EXPECT_EQ(waiting[0].jobName, "earlier");
    EXPECT_EQ(waiting[1].jobName, "now");
    store().deleteTask("earlier");
    store().deleteTask("now");
    waiting = store().waitingTasks();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].jobName, "later");
    EXPECT_DOUBLE_EQ(waiting[0].askTime, now + second);
    store().deleteTask("later");
    EXPECT_TRUE(store().waitingTasks().empty());
}

TEST_F(JobStoreTest, DataManagementJobsRoundTripWithEmptyColumnsAsNull) {
    store().insertDataTransJob(transferJob("copy 'it' + more"));
    std::optional<DataTransJob> job = store().readDataTransJob("COPY 'IT' + MORE");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->jobType, "TRANSFER_DATA");
    EXPECT_EQ(job->actionCode, 3);
    EXPECT_EQ(job->sourceTable, "[pg].src");
    EXPECT_EQ(job->sourceFilter, "id > 1");
    EXPECT_EQ(job->targetFilter, "");
    EXPECT_EQ(job->description, "nightly");
    // The store reads this column back as an empty string, so only a direct query can tell NULL
    // from empty text. No WHERE is needed, as the table holds a single row.
    EXPECT_TRUE(
        ReadAppDbValue(*database, "SELECT TARGET_FILTER FROM [zelk_default_dbalias].DATA_TRANS_JOB", {}).isNull());

    DataTransJob changed = transferJob("copy 'it' + more");
    changed.jobType = "DELETE_DATA";
    changed.actionCode = 40;
    // The row still holds a filter and a description from the insert. Clearing both checks that an
    // update overwrites old values with empty ones instead of skipping them.
    changed.sourceFilter.clear();
    changed.description.clear();
    store().updateDataTransJob(changed);
    job = store().readDataTransJob("copy 'it' + more");
    EXPECT_EQ(job->jobType, "DELETE_DATA");
    EXPECT_EQ(job->actionCode, 40);
    EXPECT_EQ(job->sourceFilter, "");
    EXPECT_EQ(job->description, "");

    WriteAppDb(*database, "UPDATE [zelk_default_dbalias].DATA_TRANS_JOB SET ACTION_CODE = NULL", {});
    // A NULL action code reads as 0 and doesn't fail the whole job.
    EXPECT_EQ(store().readDataTransJob("copy 'it' + more")->actionCode, 0);
    EXPECT_FALSE(store().readDataTransJob("nothing"));
}

TEST_F(JobStoreTest, ValidationJobsKeepTheirRulesInOrderAndLoseThemWithTheJob) {
    // The leading 0 only fills the id's place; the job's id is asked for by name afterwards, and
    // the job read back must carry that same id.
    store().insertValidationJob({0, "check {x}", "VALIDATION", "", "id"});
    const std::optional<std::int32_t> id = store().validationJobId("CHECK {X}");
    ASSERT_TRUE(id);
    std::optional<ValidationJob> job = store().readValidationJob("check {x}");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->jobId, *id);
    EXPECT_EQ(job->jobType, "VALIDATION");
    EXPECT_EQ(job->tableName, "");
    EXPECT_EQ(job->keyFields, "id");

    // The id is again passed as 0, not the one read above, so the test counts on the name to find
    // the row.
    store().updateValidationJob({0, "check {x}", "VALIDATION_UDF", "[lab].t", "id, day"});
    job = store().readValidationJob("check {x}");
    EXPECT_EQ(job->jobType, "VALIDATION_UDF");
    EXPECT_EQ(job->tableName, "[lab].t");
    EXPECT_EQ(job->keyFields, "id, day");

    store().insertValidationRule(*id, 1, {"a > 0", "a must be positive"});
    store().insertValidationRule(*id, 2, {"b <> ''", "b is empty"});
    EXPECT_EQ(store().readValidationRules(*id).size(), 2u);
    store().deleteValidationRules(*id);
    EXPECT_TRUE(store().readValidationRules(*id).empty());

    // The message of a single space must come back as it is, neither trimmed nor turned into an
    // empty one.
    store().replaceValidationRules(*id, {{"x = 1", "one"}, {"Unique(x)", " "}, {"y < 2", "two"}});
    const std::vector<ValidationRule> rules = store().readValidationRules(*id);
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].rule, "x = 1");
    EXPECT_EQ(rules[1].errorMessage, " ");
    EXPECT_EQ(rules[2].rule, "y < 2");
    // The three replaced rules are numbered from 1, like those inserted by hand above; counting
    // from 0 would give 2 here.
    EXPECT_EQ(
        ReadAppDbValue(*database, "SELECT MAX(RULE_NO) FROM [zelk_default_dbalias].VALIDATION_RULE", {}).toInt32(), 3);

    store().deleteJob(JobTable::ValidationJob, "Check {X}");
    EXPECT_FALSE(store().readValidationJob("check {x}"));
    // Counts the whole table, so a rule left behind under any job id would show.
    EXPECT_EQ(rowsIn("VALIDATION_RULE"), 0);
}

TEST_F(JobStoreTest, BatchJobsAndTheJobListAcrossKinds) {
    // 70014 characters in all, more than a 16-bit length (65535) can hold, with a line break and
    // quotes near the end, where a cut would lose them.
    const std::string script = std::string(70000, 'x') + "\r\nWRITE 'done'";
    store().insertBatchJob("nightly [batch]", script);
    EXPECT_EQ(*store().readBatchJobDef("NIGHTLY [BATCH]"), script);
    store().updateBatchJob("nightly [batch]", "RUN a");
    EXPECT_EQ(*store().readBatchJobDef("nightly [batch]"), "RUN a");
    EXPECT_FALSE(store().readBatchJobDef("other"));

    store().insertDataTransJob(transferJob("move it"));
    store().insertValidationJob({0, "check", "VALIDATION", "t", "id"});
    // Belongs to user "2", so the counts and names below would be wrong if a list let other users'
    // jobs in.
    JobStore(database, "2").insertBatchJob("someone else's", "RUN b");

    const std::vector<JobEntry> all = store().allJobs();
    ASSERT_EQ(all.size(), 3u);
    // The batch job was stored first but is listed last: the list goes by kind, data jobs, then
    // validations, then batches.
    EXPECT_EQ(store().jobNames(), (std::vector<std::string>{"move it", "check", "nightly [batch]"}));
    for (const JobEntry& job : all) EXPECT_TRUE(JobTableNamed(job.tbl)) << job.tbl;
    EXPECT_EQ(all[2].jobType, "JOB_BATCH");

    const std::vector<JobEntry> dataJobs = store().jobTables(DataJobTypes());
    ASSERT_EQ(dataJobs.size(), 1u);
    EXPECT_EQ(dataJobs[0].jobName, "move it");
    EXPECT_EQ(dataJobs[0].tbl, "DATA_TRANS_JOB");
    EXPECT_EQ(store().jobTables(JobTypeFilter::all()).size(), 3u);

    EXPECT_EQ(store().countJobsNamed("MOVE IT"), 1);
    EXPECT_EQ(store().countJobsNamed("new"), 0);
    store().insertTask("move it", "m.log", "WAITING", automation::Now());
    store().deleteJob(JobTable::DataTransJob, "MOVE IT");
    store().deleteJob(JobTable::BatchJob, "nightly [batch]");
    EXPECT_EQ(store().jobNames(), (std::vector<std::string>{"check"}));
    EXPECT_TRUE(store().readTask("move it"));  // its task stays
}

TEST_F(JobStoreTest, JobTablesAreOnlyTheFourThatHoldJobs) {
    for (const JobTable table : {JobTable::DataTransJob, JobTable::ValidationJob, JobTable::BatchJob, JobTable::CopyDb})
        EXPECT_EQ(JobTableNamed(JobTableName(table)), table);
    // Names must match exactly: lower case, added text and the empty name all give no table. SQL
    // can't bind a table name as a parameter, so it has to come from a fixed set.
    for (const char* other : {"TASK", "data_trans_job", "COPY_DB; DROP TABLE TASK", ""})
        EXPECT_FALSE(JobTableNamed(other)) << other;
}

TEST_F(JobStoreTest, AUserWithoutARegisteredIdReachesNoRow) {
    store().insertTask("mine", "m.log", "WAITING", automation::Now());
    // "1 OR 1=1" begins with a valid id, so reading just the leading digits would take it for user
    // "1", who owns the row.
    for (const char* id : {"", "0x1", "1 OR 1=1", "-1"}) {
        SCOPED_TRACE(id);
        // Construction stands outside the EXPECT_THROW checks: the refusal is expected from the
        // calls, not from the constructor.
        JobStore unregistered(database, id);
        EXPECT_THROW(unregistered.taskList(), automation::EngineError);
        EXPECT_THROW(unregistered.deleteTask("mine"), automation::EngineError);
        EXPECT_THROW(unregistered.countJobsNamed("mine"), automation::EngineError);
    }
    EXPECT_EQ(rowsIn("TASK"), 1);
}

// The sqlite3 shell's output of one query on the file.
std::string shellAnswer(const std::string& file, const std::string& query) {
    // The file stands in single quotes and the query in double quotes, so neither may contain its
    // own kind. The sqlite3 program must be installed.
    return tarnwick::testing::commandOutput("sqlite3 '" + file + "' \"" + query + "\"");
}

// Another program reading the application database while the program runs: what the program
// stored a moment before is there, and the write-ahead log stays for the program's next write,
// which the next reader sees too.
TEST_F(JobStoreTest, AnotherReaderSeesEachJobJustStoredAndLeavesTheLogInPlace) {
    const std::string file = home + "/Zelk.mdb";
    const std::string query = "SELECT group_concat(JOB_NAME) FROM BATCH_JOB";
    store().insertBatchJob("first", "WRITE one");
    EXPECT_EQ(shellAnswer(file, query), "first\n");
    // SQLite normally removes these two files when the last connection closes. The engine's
    // connection is still open here, so the shell's closing must leave them.
    for (const char* kept : {"-wal", "-shm"}) EXPECT_TRUE(std::filesystem::exists(file + kept)) << kept;
    store().insertBatchJob("second", "WRITE two");
    EXPECT_EQ(shellAnswer(file, query), "first,second\n");
}

}  // namespace
