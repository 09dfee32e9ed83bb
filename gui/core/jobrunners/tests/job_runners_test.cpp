// The job runners on PostgreSQL (and MariaDB as a copy job's target), writing to a real log:
// a validation job's verdict and report, a data-management job whose source is a query, a null
// ACTION_CODE, a copy job that makes its tables, and jobs that cannot be found; on SQLite, the
// outcome each runner gives back, jobs that cannot start among them.

#include "core/jobrunners/job_runners.h"

#include "common/store/app_db_statements.h"
#include "core/copyplan/copy_plan.h"
#include "core/jobs/tests/store_fixture.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "zelk/tarnwick.h"

#include <gtest/gtest.h>

#include "test_services.h"

using namespace tarnwick;
using tarnwick::testing::fileContents;
using tarnwick::testing::Server;

namespace {

// A unique suffix keeps the tables a test makes on the servers apart from those of other runs, and
// made remembers them so that TearDown can drop them.
class JobRunnersTest : public tarnwick::testing::CoreStoreFixture {
protected:
    void SetUp() override {
        CoreStoreFixture::SetUp();
        suffix = tarnwick::testing::uniqueName("");
        src = "runners_src" + suffix;
        tgt = "runners_tgt" + suffix;
    }

    // Drops the tables first, while their connections can still be used, and leaves the base
    // class's clean-up for last. Errors are swallowed per table: one that was never made must
    // neither keep the rest from being dropped nor fail the test.
    void TearDown() override {
        for (auto& [connection, table] : made) {
            try {
                connection->execute("DROP TABLE " + table);
            } catch (...) {
            }
        }
        made.clear();
        CoreStoreFixture::TearDown();
    }

    // Makes both tables alike but fills only the source: ids 1 to 6 with qty 10 to 60. The limits
    // and row counts in the tests rest on these numbers.
    void connectPostgres(const tarnwick::testing::DataSource& source) {
        pg = addServerAlias("pg", source);
        for (const std::string& table : {src, tgt}) {
            pg->execute("DROP TABLE IF EXISTS " + table);
            pg->execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20), qty INTEGER)");
            // Noted as soon as it exists, so that it is dropped even when a later step of the
            // set-up fails.
            made.emplace_back(pg, table);
        }
        for (int id = 1; id <= 6; ++id)
            pg->execute("INSERT INTO " + src + " VALUES (" + std::to_string(id) + ", 'row " + std::to_string(id) +
                        "', " + std::to_string(id * 10) + ")");
    }

    // The runner's work with the log open; the log afterwards.
    std::string logged(const std::function<void(JobRunners&)>& work) {
        // Each call uses the same file name and the tests compare whole logs, so OpenLogFile has
        // to start the file anew.
        const std::string logName = home + "/runner.log";
        engine->OpenLogFile(logName);
        JobRunners runners(*engineRunner, *store, *ui);
        work(runners);
        // Closed before the file is read, so that the text has been written out in full.
        engine->CloseLogFile();
        return fileContents(logName);
    }

    std::int32_t rowsOf(const std::shared_ptr<ado::Connection>& connection, const std::string& table) {
        return connection->execute("SELECT COUNT(*) FROM " + table)->fields().item(std::size_t{0}).value().toInt32();
    }

    std::shared_ptr<ado::Connection> pg;
    std::string suffix, src, tgt;
    // Each table with the connection it lives on, since the copy test makes one on MariaDB as
    // well.
    std::vector<std::pair<std::shared_ptr<ado::Connection>, std::string>> made;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(JobRunnersTest, ValidationJobsLogTheirVerdict) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    connectPostgres(source);
    store->insertValidationJob({0, "fine", "VALIDATION", "[pg]." + src, "id"});
    // The smallest qty is 10, so no row breaks this rule.
    store->replaceValidationRules(*store->validationJobId("fine"), {{"qty >= 10", "too small"}});
    store->insertValidationJob({0, "strict", "VALIDATION", "[pg]." + src, "id"});
    // Only row 6, with qty 60, is above 50, which is why the report must name Row(6).
    store->replaceValidationRules(*store->validationJobId("strict"), {{"qty <= 50", "too large"}});
    // Saved without rules: the job is found, but its runner stops before it calls the engine.
    store->insertValidationJob({0, "ruleless", "VALIDATION", "[pg]." + src, "id"});

    EXPECT_EQ(logged([](JobRunners& r) { r.RunValidationJob("fine"); }), "Validation check is ok\r\n");
    const std::string strict = logged([](JobRunners& r) { r.RunValidationJob("strict"); });
    EXPECT_TRUE(Contains(strict, "Row(6): too large")) << strict;
    EXPECT_EQ(logged([](JobRunners& r) { r.RunValidationJob("ruleless"); }),
              "Cannot find validation rules for job ruleless\r\n");
    EXPECT_EQ(logged([](JobRunners& r) { r.RunValidationJob("absent"); }), "Cannot find job absent\r\n");
}

// The two transfers share one target and depend on their order: the query brings ids 1 to 4, so 5
// and 6 are still missing when the second job runs. Had its action code counted as 1, the target
// would then hold 6 rows instead of 4.
TEST_F(JobRunnersTest, DataManagementJobsPassAQuerySourceUnchangedAndANullActionCodeAsZero) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    connectPostgres(source);
    const std::string query = "SELECT id, name, qty FROM [pg]." + src + " WHERE id <= 4";
    // The target's filter is two blanks, which must be trimmed away rather than end up behind ON.
    store->insertDataTransJob(
        {"by query", "TRANSFER_DATA", 1, "SOURCE_BY_QUERY", query, "", "[pg]." + tgt, "*id, name, qty", "  ", ""});
    store->insertDataTransJob({"no action", "TRANSFER_DATA", 1, "[pg]." + src, "*id, name, qty", "", "[pg]." + tgt,
                               "*id, name, qty", "", ""});
    // The job is stored with code 1 first and set to NULL by SQL, since the job inserted above
    // carries a number.
    WriteAppDb(*database, "UPDATE [zelk_default_dbalias].DATA_TRANS_JOB SET ACTION_CODE = NULL WHERE JOB_NAME = ?",
               {automation::Variant("no action")});
    // In lower case the type matches none of the runner's four, so no operation runs and the log
    // stays empty.
    store->insertDataTransJob({"odd", "transfer_data", 1, "[pg]." + src, "*id", "", "[pg]." + tgt, "*id", "", ""});

    const std::string byQuery = logged([](JobRunners& r) { r.RunDataTransJob("by query"); });
    EXPECT_TRUE(Contains(byQuery, "Transfer data from Source to [pg]." + tgt)) << byQuery;
    EXPECT_EQ(rowsOf(pg, tgt), 4);

    logged([](JobRunners& r) { r.RunDataTransJob("no action"); });
    EXPECT_EQ(rowsOf(pg, tgt), 4);  // task type 0: nothing inserted

    EXPECT_EQ(logged([](JobRunners& r) { r.RunDataTransJob("odd"); }), "");
    EXPECT_EQ(logged([](JobRunners& r) { r.RunDataTransJob("absent"); }), "Cannot find job absent\r\n");
}

TEST_F(JobRunnersTest, ACopyJobMakesItsTablesOnMariaDb) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    TARNWICK_REQUIRE_SOURCE(target, Server::MariaDb);
    connectPostgres(source);
    const std::shared_ptr<ado::Connection> maria = addServerAlias("maria", target);
    InitCopyDB("1");
    CopyDatabase& plan = CopyJob();
    plan.SetSrcDbAlias(tableCache(), *engineRunner, "pg");
    plan.SetTgtDbAlias(tableCache(), *engineRunner, "maria");
    auto table = std::make_shared<CopyTable>();
    table->Init(*engineRunner, plan, src, false, true);
    plan.CopyTables.Add(table, table->name);
    // Uses the name that Init left in the table, and notes it before the run so that a
    // half-finished copy is dropped too.
    made.emplace_back(maria, table->name);
    try {
        // Clears away a table left from before; when there is none the statement fails, which is
        // expected here.
        maria->execute("DROP TABLE " + table->name);
    } catch (...) {
    }
    plan.Save(database, *ui, "copy them");
    // Sets the shared plan up anew after the save, so that the run has to start from the stored
    // job. The test holds its own reference to table, so the name can still be read below.
    InitCopyDB("1");

    const std::string log = logged([](JobRunners& r) { r.RunCopyDbJob("copy them"); });
    EXPECT_TRUE(Contains(log, " is created.")) << log;
    EXPECT_EQ(rowsOf(maria, table->name), 6);
}

// Every kind of job on two SQLite databases, each case run through the runner of its table:
// what worked, and what failed with the reason that the log also holds. A job that cannot
// start (no such table, an alias not defined, the job gone) has failed; a validation whose rows
// break its rules has worked (its report is the log's).
TEST_F(JobRunnersTest, EachRunnerGivesBackItsOutcomeAndAJobThatCannotStartHasFailed) {
    const std::string aFile = makeSqliteFile("a.db", {"CREATE TABLE S (id INTEGER PRIMARY KEY, name TEXT)",
                                                      "INSERT INTO S VALUES (1, 'one'), (2, 'two'), (3, 'three')",
                                                      "CREATE TABLE S2 (id INTEGER PRIMARY KEY)"});
    engine->AddDbAlias("A", aFile);
    engine->AddDbAlias("B", makeSqliteFile("b.db", {"CREATE TABLE T (id INTEGER PRIMARY KEY, name TEXT)"}));
    store->insertDataTransJob({"moves", "TRANSFER_DATA", 1, "[A].S", "*id, name", "", "[B].T", "*id, name", "", ""});
    store->insertDataTransJob(
        {"no table", "TRANSFER_DATA", 1, "[A].S", "*id, name", "", "[B].gone", "*id, name", "", ""});
    store->insertDataTransJob({"no alias", "COMPARE_DATA", 0, "[nowhere].S", "*id", "", "[B].T", "*id", "", ""});
    store->insertValidationJob({0, "checks", "VALIDATION", "[A].S", "id"});
    store->replaceValidationRules(*store->validationJobId("checks"), {{"id > 0", "not positive"}});
    store->insertValidationJob({0, "breaks rules", "VALIDATION", "[A].S", "id"});
    // Row 1 breaks this rule, yet the case below expects the job to have worked.
    store->replaceValidationRules(*store->validationJobId("breaks rules"), {{"id > 1", "first"}});
    store->insertValidationJob({0, "no rows", "VALIDATION", "[A].gone", "id"});
    store->replaceValidationRules(*store->validationJobId("no rows"), {{"id > 0", "not positive"}});
    // The three copy jobs are saved while their source and target still exist. The two steps after
    // the loop then take the target alias from one and the source table from another, so what
    // fails is the run and not the building of the plan.
    for (const auto& [job, table] : {std::pair{"copies", "S"}, {"target gone", "S"}, {"source gone", "S2"}}) {
        CopyDatabase plan;  // a plan of the test's own: the wizard's stays untouched
        plan.CopyDBInit("1");
        plan.SetSrcDbAlias(tableCache(), *engineRunner, "A");
        plan.SetTgtDbAlias(tableCache(), *engineRunner, "B");
        auto copied = std::make_shared<CopyTable>();
        copied->Init(*engineRunner, plan, table, true, true);
        plan.CopyTables.Add(copied, copied->name);
        plan.Save(database, *ui, job);
    }
    WriteAppDb(*database, "UPDATE [zelk_default_dbalias].COPY_DB SET TGT_DB_ALIAS = 'gone' WHERE JOB_NAME = ?",
               {automation::Variant("target gone")});
    tarnwick::testing::makeSqliteDatabase(aFile, {"DROP TABLE S2"});

    struct Case {
        const char* job;
        JobTable table;
        bool ok;
        const char* reason;  // a part of the failure's text
    };
    // Of these jobs, moves fills T and copies makes S in B; the counts at the end rely on both.
    const Case cases[] = {
        {"moves", JobTable::DataTransJob, true, ""},
        {"no table", JobTable::DataTransJob, false, "gone"},
        {"no alias", JobTable::DataTransJob, false, "Alias nowhere is not defined yet"},
        {"absent", JobTable::DataTransJob, false, "Cannot find job absent"},
        {"checks", JobTable::ValidationJob, true, ""},
        {"breaks rules", JobTable::ValidationJob, true, ""},
        {"no rows", JobTable::ValidationJob, false, "gone"},
        {"absent", JobTable::ValidationJob, false, "Cannot find job absent"},
        {"target gone", JobTable::CopyDb, false, "Alias gone is not defined yet"},
        {"source gone", JobTable::CopyDb, false, "S2"},
        {"absent", JobTable::CopyDb, false, "Cannot find job absent"},
        {"copies", JobTable::CopyDb, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(JobTableName(c.table)) + " " + c.job);
        // Declared outside the lambda because logged gives back only the log.
        JobOutcome outcome;
        const std::string log = logged([&](JobRunners& r) { outcome = r.Run(c.table, c.job); });
        EXPECT_EQ(outcome.ok, c.ok) << outcome.failure;
        if (c.ok) {
            EXPECT_EQ(outcome.failure, "");
            continue;
        }
        EXPECT_TRUE(Contains(outcome.failure, c.reason)) << outcome.failure;
        // Looking for the outcome's own text in the log proves that both tell the same reason.
        EXPECT_TRUE(Contains(log, outcome.failure)) << log;
        // a job that cannot start says so once and tries nothing
        if (std::string(c.job) == "target gone") {
            EXPECT_EQ(log, "Alias gone is not defined yet\r\n");
        }
    }
    // T holds the three rows moved from S, and B's new S the three rows copied. Asking for S2 must
    // raise, because the job whose source is gone may not leave such a table in B.
    EXPECT_EQ(engine->SQLReadOne("select count(*) from [B].T").toInt32(), 3);
    EXPECT_EQ(engine->SQLReadOne("select count(*) from [B].S").toInt32(), 3);
    EXPECT_THROW(engine->SQLReadOne("select count(*) from [B].S2"), std::exception);
}

}  // namespace
