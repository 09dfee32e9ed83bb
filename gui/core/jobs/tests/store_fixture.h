#pragma once
// A real engine whose application database holds the jobs and tasks of the logged-on user "1",
// reached through store; what task runs leave behind. CoreStoreFixture is the windowless
// parts' own, without a QApplication; StoreFixture (program_store_fixture.h) the program's,
// with its context and engine thread.

#include "core/jobs/job_store.h"

#include "common/store/app_db_statements.h"
#include "core/testing/engine_fixture.h"

#include "automation/vb_date.h"
#include "zelk/tarnwick.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarnwick::testing {

template <class Base>
class StoreFixtureOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        database = openAppDatabase("1");
        store = std::make_unique<JobStore>(database, "1");
    }

    // The engine's application database, the user logged on.
    virtual std::shared_ptr<AppDatabase> openAppDatabase(const std::string& userId) = 0;

    // A task's log file in the program folder.
    std::string logOf(const std::string& name) const { return this->home + "/" + name + ".log"; }
    std::string notesOf(const std::string& jobName) {
        return ReadAppDbValue(*database,
                              "SELECT COALESCE(NOTES, '') FROM [zelk_default_dbalias].TASK WHERE JOB_NAME = ?",
                              {automation::Variant(jobName)})
            .toString();
    }
    // The log of a job that ran through at that moment, with its own lines between.
    static std::string ranLog(const std::string& job, const std::string& middle, double at) {
        const std::string time = automation::dateText(at);
        return "Job " + job + " started at " + time + "\r\n" + middle + "Job " + job + " done at " + time + "\r\n";
    }
    // DONE, run at that moment within the second, without notes.
    void expectDoneAt(const std::string& jobName, double runTime) {
        SCOPED_TRACE(jobName);
        const std::optional<Task> task = store->readTask(jobName);
        ASSERT_TRUE(task.has_value());
        EXPECT_EQ(task->status, "DONE");
        EXPECT_DOUBLE_EQ(task->runTime.value_or(0), runTime);
        EXPECT_EQ(task->timeUsed.value_or(-1), 0);
        EXPECT_EQ(notesOf(jobName), "");
    }

    std::shared_ptr<AppDatabase> database;
    std::unique_ptr<JobStore> store;
};

class CoreStoreFixture : public StoreFixtureOn<CoreFixture> {
protected:
    std::shared_ptr<AppDatabase> openAppDatabase(const std::string&) override { return appDatabase(); }
};

}  // namespace tarnwick::testing
