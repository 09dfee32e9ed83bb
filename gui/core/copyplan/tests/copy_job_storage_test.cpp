// Copy jobs in a fresh application database: a plan saved and loaded back keeps its tables,
// columns and texts in order; replacing asks first and keeps the old job when the new one
// fails half-way; names of other kinds of jobs and unregistered users are refused before
// anything is written.

#include "core/copyplan/copy_plan.h"
#include "plan_building.h"

#include "common/store/app_db_statements.h"
#include "core/jobs/job_store.h"
#include "core/testing/engine_fixture.h"

#include "ado/connection.h"
#include "automation/engine_error.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

// Checks how copy plans are written to and read from the application database. The fixture builds
// one plan in memory with two tables; each test saves it or a plan of its own, often changes the
// plan or the stored rows, and loads the job into a fresh plan. Plans are compared as text through
// describe, while row counts show what a save left in the store. Questions and messages have to be
// announced to the ui object before the Save or Load that raises them.
void addTable(CopyDatabase& plan, const std::string& name, const std::vector<tarnwick::testing::PlanColumn>& columns,
              bool copyIndex, bool copyData, const std::string& filter, const std::string& join) {
    // The braces take copyData first and copyIndex last, unlike the parameters above; swapping the
    // two flags would still compile.
    plan.CopyTables.Add(tarnwick::testing::tableOf(name, columns, {copyData, filter, join, copyIndex}), name);
}

// The plan as one text: every field of every table and column in order.
std::string describe(const CopyDatabase& plan) {
    // The job name and user id are left out, so plans loaded under another spelling of the name
    // still compare equal.
    std::string text = plan.srcAlias + ">" + plan.tgtAlias + " [" + plan.desc + "]\n";
    for (std::int32_t i = 1; i <= plan.CopyTables.Count(); ++i) {
        // Items count from 1, and a number picks by position where a text, as in Remove below,
        // picks by key.
        const CopyTable& table = *plan.CopyTables.Item(automation::Variant(i));
        text += table.name + (table.copyIndex ? " idx" : "") + (table.copyData ? " data" : "") + " filter{" +
                table.filter + "} join{" + table.join + "}:";
        for (std::int32_t c = 1; c <= table.copyFields.Count(); ++c) {
            const CopyField& field = *table.copyFields.Item(automation::Variant(c));
            text += " " + field.name + "=" + field.stable + "." + field.scolumn;
        }
        text += "\n";
    }
    return text;
}

class CopyJobStorageTest : public tarnwick::testing::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        plan.CopyDBInit("1");
        plan.srcAlias = "lite";
        plan.tgtAlias = "pg";
        // Zeta stands before Alpha and column b before a, so a load that sorted by name would be
        // noticed.
        addTable(plan, "Zeta", {{"b", "b", "t1"}, {"a", "a", "t1"}}, true, false, "", "");
        // Each column is given as target name, source column, source table: title is filled from
        // t2.name. The filter and join hold doubled quotes, double quotes and a comment mark,
        // which must come back unchanged.
        addTable(plan, "Alpha", {{"id", "id", "t1"}, {"title", "name", "t2"}, {"n", "n", "t1"}}, false, true,
                 "t1.name = 'O''Brien' and t2.x <> \"q\"", "t1.id = t2.id -- it's");
    }

    std::int32_t rows(const std::string& table) {
        return ReadAppDbValue(*appDatabase(), "SELECT COUNT(*) FROM [zelk_default_dbalias]." + table, {}).toInt32();
    }

    // The plan is not initialised first, so what the tests see in it comes from Load alone.
    CopyDatabase loaded(const std::string& name) {
        CopyDatabase other;
        other.Load(appDatabase(), userId, *ui, name);
        return other;
    }

    const std::string userId = "1";  // the user logged on
    CopyDatabase plan;
};

TEST_F(CopyJobStorageTest, SavedPlanLoadsInOrderWithItsTexts) {
    plan.Save(appDatabase(), *ui, "nightly copy");
    EXPECT_EQ(plan.jname, "nightly copy");
    EXPECT_EQ(rows("COPY_DB"), 1);
    EXPECT_EQ(rows("COPY_TABLE"), 2);
    // Ordinals start again at 1 in each table: Zeta gives 1b,2a and Alpha 1id,2title,3n.
    EXPECT_EQ(ReadAppDbValue(*appDatabase(),
                             "SELECT group_concat(ORDINAL_NO || TGT_COLUMN, ',') FROM (SELECT * FROM "
                             "[zelk_default_dbalias].COPY_COLUMN ORDER BY COPY_TABLE_ID, ORDINAL_NO)",
                             {})
                  .toString(),
              "1b,2a,1id,2title,3n");

    const CopyDatabase other = loaded("NIGHTLY COPY");
    EXPECT_EQ(describe(other), describe(plan));
    // The job is found whatever the letter case, and the loaded plan takes the name as asked for,
    // not as stored.
    EXPECT_EQ(other.jname, "NIGHTLY COPY");
    EXPECT_EQ(other.uid, "1");
}

TEST_F(CopyJobStorageTest, ReplacingAsksAndNoKeepsTheOldJob) {
    plan.Save(appDatabase(), *ui, "job");
    const std::int32_t firstId =
        ReadAppDbValue(*appDatabase(), "SELECT JOB_ID FROM [zelk_default_dbalias].COPY_DB", {}).toInt32();
    const std::string first = describe(plan);

    plan.CopyTables.Remove(automation::Variant("Zeta"));
    plan.desc = "second";
    ui->expectQuestion("Job with this name exists already. Do you want to replace it?", ui::Answer::No);
    // "Job" meets the stored "job", so the question comes despite the capital. A No ends the save
    // without an error and leaves the changed plan in memory for the second try.
    plan.Save(appDatabase(), *ui, "Job");
    EXPECT_EQ(describe(loaded("job")), first);

    ui->expectQuestion("Job with this name exists already. Do you want to replace it?", ui::Answer::Yes);
    plan.Save(appDatabase(), *ui, "job");
    EXPECT_EQ(describe(loaded("job")), describe(plan));
    EXPECT_NE(ReadAppDbValue(*appDatabase(), "SELECT JOB_ID FROM [zelk_default_dbalias].COPY_DB", {}).toInt32(),
              firstId);
    // Only Alpha with its three columns is left; rows of the replaced job would raise these
    // counts.
    EXPECT_EQ(rows("COPY_TABLE"), 1);
    EXPECT_EQ(rows("COPY_COLUMN"), 3);
}

TEST_F(CopyJobStorageTest, FailureMidSaveKeepsTheOldJob) {
    plan.Save(appDatabase(), *ui, "job");
    const std::string first = describe(plan);
    // In SQLite, RAISE(ABORT) undoes just the failing statement, so the old job survives only if
    // Save takes back its earlier writes itself.
    appDatabase()->connection()->execute(
        "CREATE TRIGGER refuse_boom BEFORE INSERT ON COPY_COLUMN WHEN NEW.TGT_COLUMN = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'column refused'); END");
    addTable(plan, "Later", {{"ok", "ok", "t1"}, {"boom", "boom", "t1"}}, false, true, "", "");
    ui->expectQuestion("Job with this name exists already. Do you want to replace it?", ui::Answer::Yes);
    EXPECT_THROW(plan.Save(appDatabase(), *ui, "job"), automation::EngineError);
    EXPECT_EQ(describe(loaded("job")), first);
    EXPECT_EQ(rows("COPY_TABLE"), 2);
    // Two columns of Zeta and three of Alpha: the accepted column "ok" must not stay behind
    // either.
    EXPECT_EQ(rows("COPY_COLUMN"), 5);
}

TEST_F(CopyJobStorageTest, RefusedBeforeWriting) {
    JobStore(appDatabase(), userId).insertBatchJob("Shared Name", "RUN x");
    try {
        plan.Save(appDatabase(), *ui, "shared name");
        ADD_FAILURE() << "a batch job's name was taken";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.description(), "This job name is used already. CHoose another.");
    }
    plan.uid = "";
    EXPECT_THROW(plan.Save(appDatabase(), *ui, "free name"), automation::EngineError);
    // The zero covers both refusals, the taken name and the empty user id.
    EXPECT_EQ(rows("COPY_DB"), 0);
}

TEST_F(CopyJobStorageTest, EmptyPlansAndMissingJobs) {
    CopyDatabase empty;
    empty.CopyDBInit("1");
    empty.Save(appDatabase(), *ui, "empty");
    EXPECT_EQ(rows("COPY_DB"), 1);
    EXPECT_EQ(loaded("empty").CopyTables.Count(), 0);
    // A missing job loads as an empty plan without an error, so the table count cannot tell it
    // from a saved empty job.
    EXPECT_EQ(loaded("never saved").CopyTables.Count(), 0);

    InitCopyDB("1");
    EXPECT_TRUE(CopyListEmpty());
    CopyJob().Load(appDatabase(), userId, *ui, "never saved");
    EXPECT_TRUE(CopyListEmpty());
}

// A store edited by hand to hold a name that no statement can carry: the job is refused with
// a message naming it, and its plan is empty, so that a run of it does nothing.
TEST_F(CopyJobStorageTest, ANameEditedByHandThatIsNoNameRefusesTheWholeJob) {
    struct Case {
        std::string edit;
        std::string what;
    };
    const std::vector<Case> cases{
        {"UPDATE COPY_TABLE SET TGT_TABLE = 'Ze' || char(10) || 'ta' WHERE TGT_TABLE = 'Zeta'",
         "the target table \"Ze\nta\""},
        {"UPDATE COPY_COLUMN SET TGT_COLUMN = '  ' WHERE TGT_COLUMN = 'title'", "the target column \"  \""},
        {"UPDATE COPY_COLUMN SET SRC_COLUMN = 'na' || char(9) || 'me' WHERE SRC_COLUMN = 'name'",
         "the source column \"na\tme\""},
        {"UPDATE COPY_COLUMN SET SRC_TABLE = 'sales..t2' WHERE SRC_TABLE = 't2'", "the source table \"sales..t2\""},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        // A new name for each case avoids the replace question. The edits name no job and so also
        // hit rows of earlier ones, but only the newest job is loaded afterwards.
        const std::string job = "job" + std::to_string(k);
        plan.Save(appDatabase(), *ui, job);
        // Shows the job was usable before the edit, so the zero below is the edit's doing.
        ASSERT_EQ(loaded(job).CopyTables.Count(), 2);
        appDatabase()->connection()->execute(cases[k].edit);
        ui->expectMessage("The copy job " + job + " cannot be used: " + cases[k].what + " is not a valid name.");
        // One bad name empties the whole plan: the untouched table is dropped too, giving 0 and
        // not 1.
        EXPECT_EQ(loaded(job).CopyTables.Count(), 0) << cases[k].edit;
        ui->verify();
    }
}

TEST_F(CopyJobStorageTest, LoadFailureIsShownAndKeepsWhatWasRead) {
    plan.Save(appDatabase(), *ui, "job");
    // The job's own row stays readable, so the source alias arrives before the columns fail; the
    // error is shown, not thrown, and no table is kept without its columns.
    appDatabase()->connection()->execute("ALTER TABLE COPY_COLUMN RENAME TO COPY_COLUMN_GONE");
    ui->expectMessageContaining("COPY_COLUMN");
    const CopyDatabase other = loaded("job");
    EXPECT_EQ(other.srcAlias, "lite");
    EXPECT_EQ(other.CopyTables.Count(), 0);
}

}  // namespace
