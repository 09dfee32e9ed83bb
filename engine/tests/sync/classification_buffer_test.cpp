// The buffer of a classification table on the real application database: batches of its
// row limit, the rest at the dump, every value kept, its states, and bounded waits.

#include "alias_test_support.h"
#include "engine_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/vb_date.h"
#include "facade/engine_shared.h"
#include "sync/classification_buffer.h"

#include <gtest/gtest.h>

namespace {

using automation::Variant;
using zelk::TempTable;

// Each test gets an engine of its own, so the fixed table names used below do not meet between
// tests. The temporary folder is renewed before the engine is made.
class ClassificationBuffer : public ::testing::Test {
protected:
    ClassificationBuffer() {
        zelk::test_support::useFreshNativeTempDir();
        engine_ = fixture_.makeEngine();
    }

    static ado::FieldInfo field(const char* name, ado::DataType type, std::int32_t size = 0) {
        ado::FieldInfo info;
        info.name = name;
        info.type = type;
        info.definedSize = size;
        return info;
    }

    // The order of this list is a contract: row() gives its values in the same order, the settings
    // below address amount as 2 and picture as 4, and the key buffer test picks id and day as 0
    // and 3.
    static std::vector<ado::FieldInfo> fields() {
        std::vector<ado::FieldInfo> list = {field("id", ado::adInteger), field("name", ado::adVarWChar, 40),
                                            field("amount", ado::adNumeric), field("day", ado::adDBTimeStamp),
                                            field("picture", ado::adLongVarBinary)};
        list[2].precision = 12;
        list[2].numericScale = 2;
        list[4].attributes = ado::adFldLong;
        return list;
    }

    // Every third id has a null name; the others carry an apostrophe, which would break a
    // carelessly quoted statement. Id 2 gives "it's 2" and 2.25, id 3 gives null and 3.25.
    static std::vector<Variant> row(int id) {
        return {Variant(std::int32_t{id}), id % 3 == 0 ? Variant::null() : Variant("it's " + std::to_string(id)),
                Variant(automation::Decimal::parse(std::to_string(id) + ".25").value()),
                Variant::date(*automation::parseDate("2024-02-29 10:30:00")), Variant(automation::ByteArray{0, 255})};
    }

    // Counts what has reached the database. Rows the buffer still holds are not in it, which is
    // how the tests tell collected rows from written ones.
    std::int64_t rowsOf(const std::string& table) {
        return engine_->Shared()
            .AppDbConnection()
            ->execute("select count(*) from " + table)
            ->fields()[0]
            .value()
            .toInt64();
    }

    // Declared before engine_, so the test's hold on the engine is released before the fixture is
    // destroyed.
    zelk::test_support::EngineFixture fixture_;
    std::shared_ptr<zelk::Tarnwick> engine_;
};

TEST_F(ClassificationBuffer, RowsGoInBatchesAndTheRestAtTheDump) {
    TempTable buffer(*engine_);
    EXPECT_EQ(buffer.GetTableName(), "");
    buffer.Initialize(fields(), "BufferRows");
    EXPECT_EQ(buffer.GetTableName(), "[zelk_default_dbalias].BufferRows");
    for (int id = 1; id <= 120; ++id) {
        ASSERT_TRUE(buffer.CopyOneRow(row(id)));
        // Looks on both sides of each batch border. Integer division gives the rows written so
        // far: 49 gives 0, 50 and 99 give 50, 100 and 119 give 100. The last 20 rows wait for the
        // dump.
        if (id == 49 || id == 50 || id == 99 || id == 100 || id == 119) {
            EXPECT_EQ(rowsOf("BufferRows"), id / 50 * 50) << "after row " << id;
        }
    }
    buffer.Dump();
    EXPECT_EQ(buffer.status(), TempTable::Status::Dumped);
    EXPECT_EQ(buffer.total(), 120);
    EXPECT_EQ(rowsOf("BufferRows"), 120);
    // These two ids cover a filled and a null name.
    const auto first = engine_->Shared().AppDbConnection()->execute(
        "select id, name, amount, day, picture from BufferRows where id in (2, 3) order by id");
    EXPECT_EQ(zelk::test_support::rowTexts(*first), (std::vector<std::vector<std::optional<std::string>>>{
                                                        {"2", "it's 2", "2.25", "2024-02-29 10:30:00", "00FF"},
                                                        {"3", std::nullopt, "3.25", "2024-02-29 10:30:00", "00FF"}}));

    // Once dumped it takes nothing more and clears nothing.
    EXPECT_FALSE(buffer.CopyOneRow(row(121)));
    buffer.Dump();
    EXPECT_FALSE(buffer.Clear());
    EXPECT_EQ(rowsOf("BufferRows"), 120);
}

TEST_F(ClassificationBuffer, AKeyBufferTakesItsColumnsOfFullRows) {
    TempTable buffer(*engine_);
    // Zero and negative limits are ignored, so the default still stands until 7 is set.
    buffer.SetRowMax(0);
    buffer.SetRowMax(-3);
    EXPECT_EQ(buffer.rowMax(), TempTable::kDefaultRowMax);
    buffer.SetRowMax(7);
    buffer.Initialize(fields(), "BufferKeys", {0, 3});
    // With a limit of 7, batches go out at rows 7 and 14. Row 15 is left for the dump, which is
    // why it is the one read back afterwards. Each call passes all five values, though the table
    // has only two columns.
    for (int id = 1; id <= 15; ++id) buffer.CopyOneRow(row(id));
    EXPECT_EQ(rowsOf("BufferKeys"), 14);
    buffer.Dump();
    const auto rows = engine_->Shared().AppDbConnection()->execute("select * from BufferKeys where id = 15");
    ASSERT_EQ(rows->fields().count(), 2u);
    EXPECT_EQ(rows->fields()[1].name(), "day");
}

// The count query would raise an error if the table were missing, so a result of 0 also shows that
// the table was made.
TEST_F(ClassificationBuffer, DumpWithoutRowsLeavesAnEmptyTable) {
    TempTable buffer(*engine_);
    buffer.Initialize(fields(), "BufferEmpty");
    buffer.Dump();
    EXPECT_EQ(buffer.status(), TempTable::Status::Dumped);
    EXPECT_EQ(rowsOf("BufferEmpty"), 0);
}

TEST_F(ClassificationBuffer, ClearDropsTheTableOfABufferStillCollecting) {
    TempTable buffer(*engine_);
    buffer.Initialize(fields(), "BufferCleared");
    // Sixty rows leave the buffer with one batch of 50 written and 10 still held, so Clear has to
    // deal with both.
    for (int id = 1; id <= 60; ++id) buffer.CopyOneRow(row(id));
    EXPECT_TRUE(buffer.Clear());
    EXPECT_EQ(buffer.GetTableName(), "");
    EXPECT_FALSE(zelk::test_support::applicationTableExists(fixture_.home(), "BufferCleared"));
}

TEST_F(ClassificationBuffer, ABatchThatCannotBeWrittenRaisesAndStopsTheBuffer) {
    TempTable buffer(*engine_);
    buffer.Initialize(fields(), "BufferLost");
    // Dropping the table behind the buffer's back makes its first write fail. The first 49 rows
    // are only collected and still succeed; the 50th triggers the batch and raises the error. From
    // then on rows are refused by returning false, not by raising again.
    engine_->Shared().AppDbConnection()->execute("drop table BufferLost");
    for (int id = 1; id < 50; ++id) ASSERT_TRUE(buffer.CopyOneRow(row(id)));
    EXPECT_THROW(buffer.CopyOneRow(row(50)), automation::EngineError);
    EXPECT_EQ(buffer.status(), TempTable::Status::Failed);
    EXPECT_FALSE(buffer.CopyOneRow(row(51)));
    buffer.Dump();  // nothing in this state
    EXPECT_FALSE(buffer.Clear());
}

TEST_F(ClassificationBuffer, WaitsForARowCountAreBounded) {
    engine_->Shared().AppDbConnection()->execute("create table Counted (id integer)");
    engine_->Shared().AppDbConnection()->execute("insert into Counted values (1), (2)");
    // An empty table name returns at once without an error, whatever count is expected; a count
    // that already matches does so too.
    zelk::WaitForRowCount(*engine_, "", 5);
    zelk::WaitForRowCount(*engine_, "Counted", 2);
    // The table holds 2 rows, so 1 and 3 test a surplus and a shortage: the count must match
    // exactly, not just be reached. The limit of 30 milliseconds keeps both failing waits short.
    for (const std::int64_t expected : {1, 3}) {
        try {
            zelk::WaitForRowCount(*engine_, "Counted", expected, std::chrono::milliseconds(30));
            ADD_FAILURE() << "no error for " << expected;
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.description(), "The table Counted of the application database holds 2 rows where " +
                                               std::to_string(expected) + " were written.");
        }
    }
}

}  // namespace
