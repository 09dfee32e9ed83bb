#pragma once
// A program with a real engine whose application database holds the jobs and tasks of the
// logged-on user "1", reached through store; what task runs leave behind.

#include "core/jobs/job_store.h"

#include "common/store/app_db_statements.h"
#include "common/testing/program_fixture.h"

#include "automation/vb_date.h"
#include "zelk/tarnwick.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarnwick::testing {

class StoreFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        context->setAppDbConnection(engine->GetDbAlias("zelk_default_dbalias")->GetConnection());
        context->setUserId("1");
        store = std::make_unique<JobStore>(AppDatabaseOf(*context, nullptr), context->userId());
    }

    // A task's log file in the program folder.
    std::string logOf(const std::string& name) const { return home + "/" + name + ".log"; }
    std::string notesOf(const std::string& jobName) {
        return ReadAppDbValue(*context, nullptr,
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

    std::unique_ptr<JobStore> store;
};

}  // namespace tarnwick::testing
