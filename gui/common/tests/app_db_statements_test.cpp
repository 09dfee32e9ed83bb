// Bound statements on the application database: the rows read as a client-side recordset, and
// several writes kept or undone together.

#include "common/store/app_db_statements.h"

#include "common/testing/program_fixture.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"

#include <gtest/gtest.h>

using namespace tarnwick;

namespace {

// Gives the tests an application database to write to, a way to count a user's tasks and a
// ready-made insert. The tests call AppDatabaseOf anew for each statement instead of keeping its
// result.
class AppDbStatementsTest : public tarnwick::testing::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // Done after the base SetUp, since it uses the fixture's engine and context. It makes the
        // alias's connection the application database that the tests then reach through
        // AppDatabaseOf.
        context->setAppDbConnection(engine->GetDbAlias("zelk_default_dbalias")->GetConnection());
    }

    std::int32_t tasksOfUser(std::int32_t userId) {
        return ReadAppDbValue(*AppDatabaseOf(*context, nullptr),
                              "SELECT COUNT(*) FROM [zelk_default_dbalias].TASK WHERE USER_ID = ?",
                              {automation::Variant(userId)})
            .toInt32();
    }

    // The values must stand in the order of the columns, as the placeholders have no names. The
    // time is passed as text, which lets a test hand in one that the table refuses.
    static AppDbStatement insertTask(std::int32_t userId, const std::string& job, const std::string& askTime) {
        return {
            "INSERT INTO [zelk_default_dbalias].TASK (USER_ID, JOB_NAME, LOG_FILE_NAME, ASK_TIME) VALUES (?, ?, ?, ?)",
            {automation::Variant(userId), automation::Variant(job), automation::Variant("t.log"),
             automation::Variant(askTime)}};
    }
};

TEST_F(AppDbStatementsTest, RowsComeAsAClientRecordsetThatFiltersAndSorts) {
    // Each row is written in a transaction of its own. The quote in "b'job" would end a text
    // literal, but as a bound value it is plain data.
    for (const char* job : {"b'job", "a+job", "c[job"})
        WriteAppDbInTransaction(*AppDatabaseOf(*context, nullptr), {insertTask(7, job, "2026-01-02 03:04:05")});
    std::shared_ptr<ado::Recordset> rows = ReadAppDbRows(
        *AppDatabaseOf(*context, nullptr),
        "SELECT JOB_NAME, ASK_TIME FROM [zelk_default_dbalias].TASK WHERE USER_ID = ?", {automation::Variant(7)});
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->recordCount(), 3);
    // Descending order gives c[job, b'job, a+job, so the first record is c[job.
    rows->setSort("JOB_NAME DESC");
    rows->moveFirst();
    EXPECT_EQ(rows->fields().item(std::size_t{0}).value().toString(), "c[job");
    rows->setFilter("JOB_NAME = 'a+job'");
    // The filter narrows the count from 3 to 1 on the recordset already read, with no second
    // query.
    EXPECT_EQ(rows->recordCount(), 1);
    EXPECT_EQ(rows->fields().item(std::size_t{0}).value().toString(), "a+job");
    rows->close();

    // A query without matches gives a recordset standing at EOF, not a null pointer.
    EXPECT_TRUE(ReadAppDbRows(*AppDatabaseOf(*context, nullptr),
                              "SELECT JOB_NAME FROM [zelk_default_dbalias].TASK WHERE USER_ID = ?",
                              {automation::Variant(8)})
                    ->eof());
}

TEST_F(AppDbStatementsTest, AFailingThirdStatementLeavesTheFirstTwoUndone) {
    // The first two statements are valid by themselves, so only the failure of the third can be
    // why their work is missing afterwards.
    const std::vector<AppDbStatement> statements{
        insertTask(1, "first", "2026-01-02 03:04:05"),
        {"UPDATE [zelk_default_dbalias].TASK SET STATUS = ? WHERE USER_ID = ? AND JOB_NAME = ?",
         {automation::Variant("INACTIVE"), automation::Variant(1), automation::Variant("first")}},
        insertTask(1, "third", "not a date"),  // refused by the table's check
    };
    EXPECT_THROW(WriteAppDbInTransaction(*AppDatabaseOf(*context, nullptr), statements), automation::EngineError);
    // Had the first insert been kept, this would be 1.
    EXPECT_EQ(tasksOfUser(1), 0);

    // the connection is usable afterwards, and a transaction that succeeds keeps every statement
    const std::vector<std::int64_t> affected =
        WriteAppDbInTransaction(*AppDatabaseOf(*context, nullptr),
                                {statements[0], statements[1], insertTask(1, "third", "2026-01-02 03:04:06")});
    // One count per statement, in their order. The update finds exactly one row, because the
    // failed attempt left none behind and the third insert comes after it.
    EXPECT_EQ(affected, (std::vector<std::int64_t>{1, 1, 1}));
    EXPECT_EQ(tasksOfUser(1), 2);
    // The row was stored as "first" and is looked up as "FIRST", so this check also relies on
    // JOB_NAME being compared without regard to case.
    EXPECT_EQ(ReadAppDbValue(*AppDatabaseOf(*context, nullptr),
                             "SELECT STATUS FROM [zelk_default_dbalias].TASK WHERE JOB_NAME = ?",
                             {automation::Variant("FIRST")})
                  .toString(),
              "INACTIVE");
}

}  // namespace
