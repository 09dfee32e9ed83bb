// The program's work on an alias whose PostgreSQL server stopped at once and started again
// between two operations: a record editor's save (the engine call it makes), a copy run and a
// due task all run on the alias's new session, and their rows read back.

#include "core/jobrunners/job_runners.h"

#include "common/store/app_db_statements.h"
#include "core/copyplan/copy_plan.h"
#include "core/jobs/task_runner.h"
#include "core/jobs/tests/store_fixture.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/collection.h"
#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <gtest/gtest.h>

#include "test_services.h"

using namespace tarnwick;

namespace {

class RestartedServerTest : public tarnwick::testing::CoreStoreFixture {
protected:
    void TearDown() override {
        if (!src.empty()) {
            for (const std::string& table : {src, tgt}) {
                try {
                    spare()->execute("DROP TABLE " + table);
                } catch (...) {  // the test failed before it made the table
                }
            }
        }
        CoreStoreFixture::TearDown();
    }

    // The alias's connection, as every caller asks for it.
    std::shared_ptr<ado::Connection> spare() { return engine->GetDbAlias("spare")->GetConnection(); }

    std::int32_t count(ado::Connection& connection, const std::string& table) {
        return connection.execute("SELECT COUNT(*) FROM " + table)->fields().item(std::size_t{0}).value().toInt32();
    }

    // The server restarts between two operations: the alias's next lookups ask it about their
    // sessions.
    void restartSpareAtOnce() {
        ASSERT_TRUE(tarnwick::testing::crashSparePostgres()) << "the spare server stops at once";
        ASSERT_TRUE(tarnwick::testing::startSparePostgres()) << "the spare server starts again";
    }

    std::string src, tgt;
};

TEST_F(RestartedServerTest, AnEditorSaveACopyRunAndADueTaskRunOnTheAliasAfterItsServerRestarted) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(source);
    src = serverTableName("restart_src");
    tgt = serverTableName("restart_tgt");
    const std::shared_ptr<ado::Connection> server = addServerAlias("spare", source);
    for (const std::string& table : {src, tgt}) {
        server->execute("DROP TABLE IF EXISTS " + table);
        server->execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))");
    }
    for (int id = 1; id <= 6; ++id)
        server->execute("INSERT INTO " + src + " VALUES (" + std::to_string(id) + ", 'row " + std::to_string(id) +
                        "')");
    // the native link too stands open, as after a first look at the alias's tables
    std::string first = "spare:SELECT COUNT(*) FROM " + src;
    ASSERT_EQ(engine->SQLRead(first)->fields().item(std::size_t{0}).value().toInt32(), 6);

    // The record editor's save: the statement it builds, run through the engine.
    restartSpareAtOnce();
    std::string save = "spare:UPDATE " + src + " SET name = 'saved' WHERE id = 2";
    const auto saved = engine->SQLExecute(save);
    ASSERT_TRUE(saved && saved->count() > 0);
    EXPECT_EQ(saved->item(1).toInt64(), 1);
    std::string readBack = "spare:SELECT name FROM " + src + " WHERE id = 2";
    EXPECT_EQ(engine->SQLRead(readBack)->fields().item(std::size_t{0}).value().toString(), "saved");

    // A copy run of the saved plan, from the alias into a SQLite file.
    restartSpareAtOnce();
    engine->AddDbAlias("lite", makeSqliteFile("copies.db"));
    CopyDatabase plan;
    plan.CopyDBInit("1");
    plan.SetSrcDbAlias(tableCache(), *engineRunner, "spare");
    plan.SetTgtDbAlias(tableCache(), *engineRunner, "lite");
    auto copied = std::make_shared<CopyTable>();
    copied->Init(*engineRunner, plan, src, true, true);
    plan.CopyTables.Add(copied, copied->name);
    plan.Save(database, *ui, "copy back");
    restartSpareAtOnce();
    JobRunners runners(*engineRunner, *store, *ui);
    const JobOutcome copyOutcome = runners.RunCopyDbJob("copy back");
    EXPECT_TRUE(copyOutcome.ok) << copyOutcome.failure;
    std::string copiedRows = "lite:SELECT COUNT(*) FROM " + copied->name + " WHERE name IS NOT NULL";
    EXPECT_EQ(engine->SQLRead(copiedRows)->fields().item(std::size_t{0}).value().toInt32(), 6);

    // A task due now, whose transfer reads on the alias and writes through a second alias of the
    // same server.
    engine->AddDbAlias("spare_too", "", source.name, source.user, source.password);
    store->insertDataTransJob(
        {"nightly", "TRANSFER_DATA", 1, "[spare]." + src, "*id, name", "", "[spare_too]." + tgt, "*id, name", "", ""});
    store->insertTask("nightly", logOf("nightly"), "WAITING", automation::DateSerial(2026, 12, 14));
    restartSpareAtOnce();
    TaskRunner tasks(
        *engineRunner, *store,
        [this](JobTable table, const std::string& jobName, ui::UserInterface& userInterface) {
            return JobRunners(*engineRunner, *store, userInterface).Run(table, jobName);
        },
        [] { return automation::DateSerial(2026, 12, 15); });
    tasks.RunAllTasks(tasks.LoadDueTasks());
    EXPECT_EQ(store->readTask("nightly")->status, "DONE");
    EXPECT_EQ(notesOf("nightly"), "") << tarnwick::testing::fileContents(logOf("nightly"));
    EXPECT_EQ(count(*spare(), tgt), 6);
}

}  // namespace
