// The DONE marks kept for tasks that ran while the application database was held elsewhere:
// written in order, each to a task still RUNNING; a mark the database refuses for another
// reason than the lock says why at the end of its task's log; and the marks still kept when the
// program ends saved in a file of the program folder that only the user can read, and taken
// back by the next start.

#include "core/jobs/pending_task_marks.h"

#include "store_fixture.h"

#include "automation/vb_date.h"
#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace tarnwick;
using tarnwick::testing::fileContents;
namespace fs = std::filesystem;

namespace {

class PendingTaskMarksTest : public tarnwick::testing::CoreStoreFixture {
protected:
    // A task that ran and waits for its mark, with its log so far.
    TaskMark ranTask(const std::string& name, std::optional<std::string> notes = std::nullopt) {
        store->insertBatchJob(name, "WRITE " + name);
        store->insertTask(name, logOf(name), "RUNNING", ran - 1.0 / 1440);
        std::ofstream(logOf(name), std::ios::binary) << "Job " << name << " started\r\n";
        return TaskMark{"1", name, std::move(notes), ran, 7, logOf(name)};
    }

    std::vector<fs::path> markFiles() const {
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(home))
            if (entry.path().filename().string().starts_with("KeptTaskMarks")) files.push_back(entry.path());
        return files;
    }

    double ran = automation::DateSerial(2026, 12, 15) + automation::TimeSerial(3, 0, 0);
};

// The second mark's update is refused by the database itself (a rule of the file, not its
// lock): its task's log says why and the mark goes; the marks before and after it are written,
// the one whose task a later log-on finished meanwhile changes nothing.
TEST_F(PendingTaskMarksTest, AMarkRefusedForAnotherReasonThanTheLockIsLoggedAndTheOthersAreWritten) {
    PendingTaskMarks marks;
    marks.add(ranTask("first"));
    marks.add(ranTask("refused", "failed: a reason"));
    marks.add(ranTask("finished"));
    marks.add(ranTask("last", "failed: another"));
    store->finishInterruptedTasks("Run interrupted");
    for (const char* name : {"first", "refused", "last"})
        WriteAppDb(*database, "UPDATE [zelk_default_dbalias].TASK SET STATUS = 'RUNNING' WHERE JOB_NAME = ?",
                   {automation::Variant(name)});
    tarnwick::testing::makeSqliteDatabase(
        engine->GetDbAlias("zelk_default_dbalias")->database(),
        {"CREATE TRIGGER refuse_mark BEFORE UPDATE ON TASK WHEN NEW.JOB_NAME = 'refused' "
         "BEGIN SELECT RAISE(ABORT, 'the mark is refused here'); END"});

    marks.writeTo(*engineRunner, database);

    EXPECT_TRUE(marks.empty());
    const std::string refusedLog = fileContents(logOf("refused"));
    EXPECT_TRUE(refusedLog.starts_with("Job refused started\r\n")) << refusedLog;
    EXPECT_NE(refusedLog.find("the mark is refused here"), std::string::npos) << refusedLog;
    EXPECT_TRUE(refusedLog.ends_with("\r\n")) << refusedLog;
    EXPECT_EQ(store->readTask("refused")->status, "RUNNING");
    for (const char* written : {"first", "last"}) {
        SCOPED_TRACE(written);
        const std::optional<Task> task = store->readTask(written);
        EXPECT_EQ(task->status, "DONE");
        EXPECT_DOUBLE_EQ(task->runTime.value_or(0), ran);
        EXPECT_EQ(task->timeUsed.value_or(0), 7);
        EXPECT_EQ(fileContents(logOf(written)), std::string("Job ") + written + " started\r\n");
    }
    EXPECT_EQ(notesOf("first"), "");
    EXPECT_EQ(notesOf("last"), "failed: another");
    EXPECT_EQ(notesOf("finished"), "failed: Run interrupted");
    EXPECT_FALSE(store->readTask("finished")->runTime.has_value());
}

TEST_F(PendingTaskMarksTest, MarksKeptAtTheEndComeBackFromTheProgramFolderOnce) {
    const std::vector<TaskMark> kept = {
        {"1", "nightly", std::nullopt, ran, 12, home + "/nightly.log"},
        {"22", "<copy> & \"check\"", "failed: line one\r\nline two\tand 'three'", ran + 0.25, 0, ""},
    };
    PendingTaskMarks ending;
    for (const TaskMark& mark : kept) ending.add(mark);
    ending.saveInFolder(home);
    PendingTaskMarks another;
    another.add({"3", "weekly", std::nullopt, ran, 1, ""});
    another.saveInFolder(home);
    PendingTaskMarks none;
    none.saveInFolder(home);

    const std::vector<fs::path> files = markFiles();
    ASSERT_EQ(files.size(), 2u);
    for (const fs::path& file : files) {
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
    // a file that is not one of the marks' stays for the user to look at
    const std::string broken = home + "/KeptTaskMarks77.xml";
    std::ofstream(broken) << "<not a rowset";

    PendingTaskMarks started;
    started.add({"1", "kept now", std::nullopt, ran, 2, ""});
    started.takeFromFolder(home);

    std::vector<TaskMark> expected{{"1", "kept now", std::nullopt, ran, 2, ""}};
    expected.insert(expected.end(), kept.begin(), kept.end());
    expected.push_back({"3", "weekly", std::nullopt, ran, 1, ""});
    EXPECT_EQ(started.marks(), expected);
    EXPECT_EQ(markFiles(), std::vector<fs::path>{broken});

    PendingTaskMarks again;
    again.takeFromFolder(home);
    EXPECT_TRUE(again.empty());
}

}  // namespace
