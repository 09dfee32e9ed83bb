// A PostgreSQL side read by COPY classifies every row as the same side read through psqlODBC
// does: a SQLite source against a PostgreSQL target, one column of each kind the comparison
// treats apart (numerics of other scales, timestamps with fractions of a second, texts with
// trailing blanks and padded CHARs, single-precision reals, dates, Nulls), each row equal
// or differing on purpose, walked once against each road of the target.

#include "classification_test_support.h"

#include "ado/connection.h"
#include "ado/forward_cursor.h"
#include "facade/tarnwick.h"
#include "sync/class_tables.h"
#include "sync/merge_pass.h"
#include "sync/method_choice.h"
#include "sync/side_reading.h"

#include "zelk/sync_task_bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using zelk::RowClass;
using zelk::test_support::ClassificationFixture;
using zelk::test_support::Rows;
using zelk::test_support::uniqueName;

// A column's type on each side and its rows: the source's value, the target's, and whether
// the classification is to find them equal.
struct ValuePair {
    const char* source;
    const char* target;
    bool equal;
};
struct ColumnCase {
    const char* sourceType;
    const char* targetType;
    std::vector<ValuePair> rows;
};

const std::vector<ColumnCase> kCases = {
    {"NUMERIC(12,2)",
     "NUMERIC(12,2)",
     {{"1.5", "1.50", true},
      {"2.25", "2.26", false},
      {"NULL", "NULL", true},
      {"NULL", "0", false},
      {"-7", "-7.00", true}}},
    {"NUMERIC(30,10)", "NUMERIC", {{"0.1", "0.1000", true}, {"123456.5", "123456.50000001", false}}},
    {"TIMESTAMP",
     "TIMESTAMP",
     {{"'2024-01-02 03:04:05.5'", "'2024-01-02 03:04:05.5'", true},
      {"'2024-01-02 03:04:05.5'", "'2024-01-02 03:04:05.25'", false},
      {"'2024-01-02 03:04:05'", "'2024-01-02 03:04:05.000001'", false},
      {"'1999-12-31 23:59:59.999999'", "'1999-12-31 23:59:59.999999'", true},
      {"'2024-01-02 03:04:05'", "NULL", false}}},
    {"VARCHAR(20)",
     "VARCHAR(20)",
     {{"'abc'", "'abc   '", true}, {"'abc'", "'abd'", false}, {"''", "NULL", false}, {"'Grüße'", "'Grüße'", true}}},
    {"VARCHAR(6)", "CHAR(6)", {{"'ab'", "'ab'", true}, {"'ab'", "'abc'", false}}},
    {"REAL", "REAL", {{"1.1", "1.1", true}, {"0.1", "0.2", false}, {"123456.7", "123456.7", true}}},
    {"DOUBLE", "DOUBLE PRECISION", {{"0.1", "0.1", true}, {"1e300", "1e300", true}, {"2.5", "2.5000001", false}}},
    {"DATE", "DATE", {{"'2024-02-29'", "'2024-02-29'", true}, {"'2024-02-29'", "'2024-03-01'", false}}},
    {"INTEGER", "BIGINT", {{"9007199254740993", "9007199254740993", true}, {"5", "6", false}}},
};

// The rows of the driver's forward cursor, as the walk takes a side's rows.
class DriverRows final : public zelk::SideRows {
public:
    explicit DriverRows(std::unique_ptr<ado::ForwardCursor> cursor)
        : cursor_(std::move(cursor)), atEnd_(!cursor_->moveNext()) {}
    const std::vector<ado::FieldInfo>& fields() const override { return cursor_->fields(); }
    bool atEnd() const override { return atEnd_; }
    const std::vector<automation::Variant>& values() const override { return cursor_->values(); }
    void advance() override { atEnd_ = !cursor_->moveNext(); }

private:
    std::unique_ptr<ado::ForwardCursor> cursor_;
    bool atEnd_;
};

// The source rows' classes in the walk's order, by id.
struct SourceClasses final : zelk::ClassifiedRows {
    std::vector<std::pair<std::int64_t, RowClass>> classes;
    void Open(const std::vector<ado::FieldInfo>&, const std::vector<ado::FieldInfo>&,
              const zelk::ParsedSyncPair&) override {}
    void RouteRow(RowClass rowClass, const zelk::SideRows& rows) override {
        if (rowClass == RowClass::SourceLike || rowClass == RowClass::SourceUnlike || rowClass == RowClass::SourceExtra)
            classes.emplace_back(rows.value(0).toInt64(), rowClass);
    }
    void Dump() override {}
    void Release(bool) noexcept override {}
};

class CopySideLive : public ClassificationFixture {};

TEST_F(CopySideLive, ClassifiesEveryRowAsTheDriversRoadDoes) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    for (std::size_t index = 0; index < kCases.size(); ++index) {
        const ColumnCase& column = kCases[index];
        SCOPED_TRACE(std::string(column.sourceType) + " against " + column.targetType);
        const std::string table = uniqueName("tw_copy_side");
        std::vector<std::string> sourceRows, targetRows;
        for (std::size_t row = 0; row < column.rows.size(); ++row) {
            sourceRows.push_back(std::to_string(row + 1) + ", " + column.rows[row].source);
            targetRows.push_back(std::to_string(row + 1) + ", " + column.rows[row].target);
        }
        createTable(*liteServer_, "lite", table, std::string("id INTEGER PRIMARY KEY, v ") + column.sourceType,
                    sourceRows);
        createTable(*pgServer_, "pg", table, std::string("id INTEGER PRIMARY KEY, v ") + column.targetType, targetRows);
        const zelk::ParsedSyncPair pair = preparePair("[lite]." + table + "(*id, v)", "[pg]." + table + "(*id, v)");
        const zelk::SideConnection source = zelk::ConnectSide(*engine_, *engine_, pair.sourceTable);
        const zelk::SideConnection target = zelk::ConnectSide(*engine_, *engine_, pair.targetTable);

        const auto classify = [&](zelk::SideRows& targetRows) {
            const auto sourceRows =
                zelk::ReadSideInKeyOrder(*engine_, source, pair, zelk::SyncSide::Source, zelk::SideColumns::All);
            SourceClasses classified;
            zelk::MergePass(classified, *sourceRows, targetRows, pair, true, zelk::kConvertTarget);
            return classified.classes;
        };
        const auto byCopy =
            zelk::ReadSideInKeyOrder(*engine_, target, pair, zelk::SyncSide::Target, zelk::SideColumns::All,
                                     zelk::SideFetching::ReadAhead, engine_.get());
        for (const std::string& line : progressLines())
            ASSERT_EQ(line.find("read through the driver"), std::string::npos) << line;
        const auto copied = classify(*byCopy);
        DriverRows byDriver(
            target.connection->openForwardCursor(zelk::SideRowsStatement(target, pair, zelk::SyncSide::Target) +
                                                 zelk::KeyOrderClause(target, pair, zelk::SyncSide::Target)));
        const auto driven = classify(byDriver);

        EXPECT_EQ(copied, driven);
        ASSERT_EQ(copied.size(), column.rows.size());
        for (std::size_t row = 0; row < column.rows.size(); ++row) {
            EXPECT_EQ(copied[row].first, static_cast<std::int64_t>(row + 1));
            EXPECT_EQ(copied[row].second, column.rows[row].equal ? RowClass::SourceLike : RowClass::SourceUnlike)
                << "row " << row + 1 << ": " << column.rows[row].source << " against " << column.rows[row].target;
        }
    }
}

// A column whose type has no binary form that is read (a time of day) leaves the side to the
// driver, and the log says so; the rows are classified all the same.
TEST_F(CopySideLive, ATypeWithoutItsBinaryFormGoesThroughTheDriverAndTheLogSaysSo) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string table = uniqueName("tw_copy_time");
    createTable(*liteServer_, "lite", table, "id INTEGER PRIMARY KEY, v VARCHAR(20)", {"1, '10:00:00'", "2, 'x'"});
    createTable(*pgServer_, "pg", table, "id INTEGER PRIMARY KEY, v TIME", {"1, '10:00:00'", "3, '11:00:00'"});
    const zelk::ParsedSyncPair pair = preparePair("[lite]." + table + "(*id, v)", "[pg]." + table + "(*id, v)");
    const zelk::SideConnection source = zelk::ConnectSide(*engine_, *engine_, pair.sourceTable);
    const zelk::SideConnection target = zelk::ConnectSide(*engine_, *engine_, pair.targetTable);
    const auto targetRows = zelk::ReadSideInKeyOrder(*engine_, target, pair, zelk::SyncSide::Target,
                                                     zelk::SideColumns::All, zelk::SideFetching::InStep, engine_.get());
    const std::vector<std::string> lines = progressLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(),
              "The rows of " + pair.targetTable +
                  " are read through the driver: the column v is of a type whose binary form is not read");
    const auto sourceRows =
        zelk::ReadSideInKeyOrder(*engine_, source, pair, zelk::SyncSide::Source, zelk::SideColumns::All);
    SourceClasses classified;
    zelk::MergePass(classified, *sourceRows, *targetRows, pair, true, zelk::kConvertTarget);
    const std::vector<std::pair<std::int64_t, RowClass>> expected{{1, RowClass::SourceLike},
                                                                  {2, RowClass::SourceExtra}};
    EXPECT_EQ(classified.classes, expected);
}

// The key region reads its smaller side twice (its keys, then its rows): a PostgreSQL side goes
// by COPY both times when its types allow, and otherwise through the driver, which the log
// tells once. A ClearData of the rows both sides hold alike, the source eight times larger,
// removes the same rows either way.
TEST_F(CopySideLive, TheKeyRegionReadsItsPostgreSqlSideByCopyOrTellsItsDriverReadOnce) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    struct RegionCase {
        const char* type;
        const char* equalValue;    // on both sides in rows 1 to 3
        const char* sourceValue;   // in the source's other rows
        const char* changedValue;  // in the target's rows 4 and 5
        bool byCopy;
    };
    const RegionCase cases[] = {
        {"INTEGER", "7", "8", "9", true},
        {"TIME", "'10:00:00'", "'11:00:00'", "'12:00:00'", false},
    };
    for (const RegionCase& region : cases) {
        SCOPED_TRACE(region.type);
        const std::string table = uniqueName("tw_copy_region");
        std::vector<std::string> sourceValues, targetValues;
        for (int id = 1; id <= 40; ++id)
            sourceValues.push_back(std::to_string(id) + ", " + (id <= 3 ? region.equalValue : region.sourceValue));
        for (int id = 1; id <= 5; ++id)
            targetValues.push_back(std::to_string(id) + ", " + (id <= 3 ? region.equalValue : region.changedValue));
        createTable(*liteServer_, "lite", table, "id INTEGER PRIMARY KEY, v VARCHAR(20)", sourceValues);
        createTable(*pgServer_, "pg", table, std::string("id INTEGER PRIMARY KEY, v ") + region.type, targetValues);
        const std::string source = "[lite]." + table + "(*id, v)";
        const std::string target = "[pg]." + table + "(*id, v)";
        const zelk::ParsedSyncPair pair = preparePair(source, target);
        ASSERT_EQ(zelk::ChooseClassificationMethod(*engine_, *engine_, zelk::ClassTableMaskFor(zelk::kClearLike), pair)
                      .method,
                  zelk::ClassificationMethod::KeyRegion);

        const std::size_t linesBefore = progressLines().size();
        std::int32_t task = zelk::kClearLike;
        EXPECT_EQ(engine_->ClearData(source, target, task), 3);
        EXPECT_EQ(sourceRows(*pgServer_, "SELECT id FROM " + table + " ORDER BY id"),
                  (Rows{{std::string("4")}, {std::string("5")}}));

        const std::vector<std::string> lines = progressLines();
        const auto driverLines = std::count_if(
            lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
            [](const std::string& line) { return line.find("read through the driver") != std::string::npos; });
        const auto copies = pgServer_->execute(
            "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND query LIKE 'COPY (%" + table +
            "%'");
        if (region.byCopy) {
            EXPECT_EQ(driverLines, 0);
            EXPECT_EQ(copies->fields()[0].value().toInt64(), 1);
        } else {
            EXPECT_EQ(driverLines, 1);
            EXPECT_NE(std::find(lines.begin(), lines.end(),
                                "The rows of " + pair.targetTable +
                                    " are read through the driver: the column v is of a type whose binary form is "
                                    "not read"),
                      lines.end());
        }
    }
}

}  // namespace
