// The run of due tasks on a fresh application database with real logs: order, logs, DONE rows
// with their run time and seconds, tasks that never run, a task claimed by another program, a
// script that fails to parse running unattended, and a user without a registered id.

#include "core/jobs/task_runner.h"
#include "common/store/app_db_statements.h"

#include "store_fixture.h"

#include "automation/vb_date.h"
#include "zelk/tarnwick.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarnwick;
using tarnwick::testing::fileContents;

namespace {

// Times are doubles counted in days, so one second is 1/86400. The third case swaps start and end
// of the second and still expects 90, so the sign is dropped. The 2.4 and 2.6 second cases expect
// 2 and 3, which tells rounding from cutting off.
TEST(SecondsBetweenTest, WholeSecondsEitherWayRoundedToTheNearest) {
    const double second = 1.0 / 86400;
    struct Case {
        double start, end;
        std::int32_t seconds;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{10, 10 + 90 * second, 90}, Case{10 + 90 * second, 10, 90},
                          Case{10, 10 + 2.4 * second, 2}, Case{10, 10 + 2.6 * second, 3}})
        EXPECT_EQ(SecondsBetween(c.start, c.end), c.seconds) << c.end - c.start;
}

class TaskRunnerTest : public tarnwick::testing::CoreStoreFixture {
protected:
    // The base set-up comes first because store is used right after it. A and B are put in two
    // different job tables, so a log line also shows in which table a name was found.
    void SetUp() override {
        CoreStoreFixture::SetUp();
        store->insertDataTransJob({"A", "TRANSFER_DATA", 1, "[pg].src", "*id", "", "[pg].tgt", "*id", "", ""});
        store->insertValidationJob({0, "B", "VALIDATION", "[pg].src", "id"});
    }

    // The job callback does no real work: it notes the name, writes one line with the table and
    // the name to the engine's log, and reports success. Both lambdas hold this, so the runner
    // must not outlive the fixture; the clock reads now at each call.
    TaskRunner runner() {
        return TaskRunner(
            *engineRunner, *store,
            [this](JobTable table, const std::string& name, ui::UserInterface&) {
                ran.push_back(name);
                engine->WriteLogFile(std::string(JobTableName(table)) + " " + name, false);
                return JobOutcome::Worked();
            },
            [this] { return now; });
    }

    std::string startedDone(const std::string& job, const std::string& middle) const {
        return ranLog(job, middle, now);
    }

    // The time of day is added as a fraction of a day, 22:00 being 22/24. No test changes it, so a
    // task starts and ends at the same moment and whole log texts can be compared.
    double now = automation::DateSerial(2026, 12, 14) + automation::TimeSerial(22, 0, 0);
    std::vector<std::string> ran;
};

TEST_F(TaskRunnerTest, DueTasksRunInAskingOrderEachWithItsLogAndEndDone) {
    const double minute = 1.0 / 1440;
    // B is stored first but asked for 2 minutes ago, A for 5 minutes ago. A is expected to run
    // first, so the order of insertion does not decide.
    store->insertTask("B", logOf("b"), "WAITING", now - 2 * minute);
    store->insertTask("A", logOf("a"), "WAITING", now - 5 * minute);
    store->insertBatchJob("later", "DOJOB A");
    // One minute ahead of the clock, so not yet due, while "off" below is past its time and held
    // back by its status alone.
    store->insertTask("later", logOf("later"), "WAITING", now + minute);
    store->insertBatchJob("off", "DOJOB A");
    store->insertTask("off", logOf("off"), "INACTIVE", now - minute);

    TaskRunner tasks = runner();
    const std::vector<DueTask> due = tasks.LoadDueTasks();
    ASSERT_EQ(due.size(), 2u);
    tasks.RunAllTasks(due);
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(fileContents(logOf("a")), startedDone("A", "DATA_TRANS_JOB A\r\n"));
    EXPECT_EQ(fileContents(logOf("b")), startedDone("B", "VALIDATION_JOB B\r\n"));
    for (const char* name : {"A", "B"}) expectDoneAt(name, now);
    EXPECT_EQ(store->readTask("later")->status, "WAITING");
    EXPECT_EQ(store->readTask("off")->status, "INACTIVE");
    EXPECT_FALSE(std::filesystem::exists(logOf("off")));

    tasks.RunAllTasks(due);  // DONE now: never again
    // The same list was passed twice and still holds both tasks, so it is the stored status and
    // not the list that decides whether a task runs.
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(TaskRunnerTest, ATaskClaimedElsewhereIsPassedOverAndABlankLogNameRunsWithoutLog) {
    // A log name of two blanks counts as no log; the task must still run and end DONE.
    store->insertTask("A", "  ", "WAITING", now);
    store->insertTask("B", logOf("b"), "WAITING", now);
    TaskRunner tasks = runner();
    // Loaded before the other store claims B, so B is in the list and has to be passed over when
    // its turn comes.
    const std::vector<DueTask> due = tasks.LoadDueTasks();
    JobStore other(database, "1");  // a second program on the same application database
    ASSERT_TRUE(other.claimTask("B"));
    tasks.RunAllTasks(due);
    EXPECT_EQ(ran, std::vector<std::string>{"A"});
    EXPECT_EQ(store->readTask("A")->status, "DONE");
    EXPECT_EQ(store->readTask("B")->status, "RUNNING");
    EXPECT_FALSE(std::filesystem::exists(logOf("b")));

    // The store that claimed B ends it: RUNNING becomes DONE, and the given text follows "failed:
    // " in the notes.
    other.finishInterruptedTasks("Run interrupted");
    EXPECT_EQ(store->readTask("B")->status, "DONE");
    EXPECT_EQ(notesOf("B"), "failed: Run interrupted");
}

TEST_F(TaskRunnerTest, AFailingScriptRunsUnattendedItsMessagesInTheLogAndItsFailureInTheNotes) {
    // The second line does not parse. The log expected below has no line for job A, so nothing of
    // the script runs, not even the good first line.
    store->insertBatchJob("broken", "DOJOB A\r\nDOJOB _");
    store->insertTask("broken", logOf("broken"), "WAITING", now);
    // Here the script parses far enough to run: an unknown command is logged and skipped, A runs,
    // and the last job does not exist.
    store->insertBatchJob("odd", "DOJOBX A\r\nDOJOB A\r\nDOJOB missing");
    store->insertTask("odd", logOf("odd"), "WAITING", now);
    TaskRunner tasks = runner();
    tasks.RunAllTasks(tasks.LoadDueTasks());  // no message box: the scripted interface expects none

    const std::string broken = fileContents(logOf("broken"));
    const std::string started = " started at " + automation::dateText(now) + "\r\n";
    ASSERT_TRUE(notesOf("broken").starts_with("failed: ")) << notesOf("broken");
    // "failed: " has 8 characters, so substr(8) is the bare reason, which the log's last line must
    // repeat. The assertion above has to stop the test first, since substr throws on a text
    // shorter than that.
    EXPECT_EQ(broken, "Job broken" + started + "Invalid job file\r\nJob broken failed. " + notesOf("broken").substr(8) +
                          "\r\n");
    EXPECT_NE(notesOf("broken"), "failed: ");
    EXPECT_EQ(store->readTask("broken")->status, "DONE");
    // the script goes on after a job it cannot find, but the task has failed
    EXPECT_EQ(fileContents(logOf("odd")),
              "Job odd" + started +
                  "RUN_ERROR: UNKNOWN Command: DOJOBX A\r\nInvalid job command: DOJOBX A\r\n"
                  "DATA_TRANS_JOB A\r\nRUN ERROR: Cannot find job missing\r\n"
                  "Job odd failed. missing: Cannot find job missing\r\n");
    // Only the missing job reaches the notes; the unknown command is in the log alone.
    EXPECT_EQ(notesOf("odd"), "failed: missing: Cannot find job missing");
    EXPECT_EQ(store->readTask("odd")->status, "DONE");
}

TEST_F(TaskRunnerTest, AUserWithoutARegisteredIdHasNoDueTasks) {
    // The task is due at this very moment, so the empty user id is the one thing that can leave
    // the list empty.
    store->insertTask("A", logOf("a"), "WAITING", now);
    JobStore anonymous(database, "");
    // The job callback is left empty because this test only loads tasks and runs none.
    TaskRunner tasks(*engineRunner, anonymous, {}, [this] { return now; });
    EXPECT_TRUE(tasks.LoadDueTasks().empty());
}

}  // namespace
