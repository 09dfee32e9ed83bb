// The choice of the classification method on real row counts and key types (two SQLite file
// aliases with tables of up to 300,000 generated rows), and what the entry point does with
// it: refusals that leave no table, and pairs measured on the common range of their first
// key that are still classified whole.

#include "classification_test_support.h"

#include "ado/connection.h"
#include "facade/tarnwick.h"
#include "sync/method_choice.h"
#include "sync/row_classification.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Method = zelk::ClassificationMethod;
using zelk::test_support::ClassificationFixture;

// The engine, its two files and the generated tables are made once for the suite: the large
// tables serve several tests unchanged, and no test leaves a classification table behind for
// the next (each starts without any).
class ClassificationChoice : public ClassificationFixture {
protected:
    struct SharedFiles {
        std::shared_ptr<zelk::test_support::RoutingSetUp> routing =
            std::make_shared<zelk::test_support::RoutingSetUp>();
        std::string secondFile = zelk::test_support::freshSqliteFile();
        std::shared_ptr<ado::Connection> second = zelk::test_support::openSqliteFile(secondFile);
        std::map<std::string, bool> made;
    };

    static void SetUpTestSuite() {
        shared_ = std::make_unique<SharedFiles>();
        shared_->routing->engine->AddDbAlias("lite2", shared_->secondFile, "", "", "");
    }
    static void TearDownTestSuite() { shared_.reset(); }

    ClassificationChoice() : ClassificationFixture(shared_->routing), second_(shared_->second) { dropClassTables(); }

    // A table of ids first + 1 .. first + rows (key type as given) on one of the two files,
    // made once per suite.
    std::string table(bool sourceFile, std::int64_t rows, const std::string& keyType = "integer",
                      std::int64_t first = 0) {
        const std::string name =
            "t_" + std::to_string(rows) + "_" + std::to_string(first) + "_" + (keyType == "integer" ? "int" : keyType);
        ado::Connection& file = sourceFile ? *liteServer_ : *second_;
        if (shared_->made.emplace(name + (sourceFile ? "s" : "t"), true).second) {
            file.execute("create table " + name + " (id " + keyType + ", v integer)");
            file.execute("insert into " + name + " with recursive c(n) as (select 1 union all select n + 1 from c " +
                         "where n < " + std::to_string(rows) + ") select n + " + std::to_string(first) + ", (n + " +
                         std::to_string(first) + ") % 7 from c where " + std::to_string(rows) + " > 0");
        }
        return std::string(sourceFile ? "[lite]." : "[lite2].") + name + "(*id, v)";
    }

    zelk::ParsedSyncPair pairOf(const std::string& source, const std::string& target) {
        return preparePair(source, target);
    }

    static std::unique_ptr<SharedFiles> shared_;
    std::shared_ptr<ado::Connection> second_;
};

std::unique_ptr<ClassificationChoice::SharedFiles> ClassificationChoice::shared_;

TEST_F(ClassificationChoice, CountsKeyTypesRatioAndTablesDecide) {
    struct Case {
        const char* what;
        std::int64_t s;
        std::int64_t t;
        const char* sourceType;
        const char* targetType;
        zelk::ClassTableMask mask;
        Method method;
    };
    const Case cases[] = {
        {"both empty", 0, 0, "integer", "integer", 9, Method::BothEmpty},
        {"source empty", 0, 5, "integer", "integer", 9, Method::SourceEmpty},
        {"target empty", 5, 0, "integer", "numeric", 9, Method::TargetEmpty},
        {"integer against numeric keys", 50000, 200000, "integer", "numeric", 9, Method::KeyRegionSingle},
        {"both large, other key types", 200000, 300000, "integer", "numeric", 9, Method::TooLarge},
        // The key region cannot find its larger side's extra rows: merged, within the limits.
        {"other key types, larger side's extras wanted", 1000, 2000, "integer", "numeric", 30, Method::Merge},
        {"other key types, larger side's extras wanted, too many", 50000, 200000, "integer", "numeric", 30,
         Method::TooLarge},
        {"ratio 2.5", 1000, 2500, "integer", "bigint", 9, Method::Merge},
        {"ratio 3.0", 1000, 3000, "integer", "bigint", 9, Method::Merge},
        {"ratio above 3, target's extras not wanted", 1000, 3001, "integer", "bigint", 9, Method::KeyRegion},
        {"ratio above 3, target's extras wanted", 1000, 3001, "integer", "bigint", 4, Method::Merge},
        {"large source's extras wanted", 200000, 1000, "integer", "integer", 1, Method::TooLarge},
        {"source just below the limit", 99999, 1000, "integer", "integer", 1, Method::Merge},
        {"source's extras not wanted", 200000, 1000, "integer", "integer", 8, Method::KeyRegion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pair = pairOf(table(true, c.s, c.sourceType), table(false, c.t, c.targetType));
        const zelk::MethodChoice choice = zelk::ChooseClassificationMethod(*engine_, *engine_, c.mask, pair);
        EXPECT_EQ(choice.method, c.method);
        EXPECT_TRUE(choice.upper.isEmpty());
    }
}

TEST_F(ClassificationChoice, LargePairsAreMeasuredOnTheCommonRangeOfTheirFirstKey) {
    {
        SCOPED_TRACE("50,000 rows of each side in the common range");
        const auto pair = pairOf(table(true, 300000), table(false, 120000, "integer", 250000));
        const zelk::MethodChoice choice = zelk::ChooseClassificationMethod(*engine_, *engine_, 30, pair);
        EXPECT_EQ(choice.method, Method::Merge);
        EXPECT_EQ(choice.sourceRows, 50000);
        EXPECT_EQ(choice.targetRows, 50000);
        EXPECT_EQ(choice.lower.toInt64(), 250001);
        EXPECT_EQ(choice.upper.toInt64(), 300000);
    }
    {
        SCOPED_TRACE("key ranges that do not meet: no division by zero");
        const auto pair = pairOf(table(true, 150000), table(false, 150000, "integer", 200000));
        EXPECT_EQ(zelk::ChooseClassificationMethod(*engine_, *engine_, 30, pair).method, Method::Merge);
    }
    {
        SCOPED_TRACE("still large on the common range");
        const auto pair = pairOf(table(true, 110000), table(false, 110000));
        EXPECT_EQ(zelk::ChooseClassificationMethod(*engine_, *engine_, 30, pair).method, Method::TooLarge);
    }
}

TEST_F(ClassificationChoice, RefusedPairsLeaveNoClassificationTable) {
    zelk::RowClassification classification(*engine_, *engine_);
    const std::pair<zelk::ParsedSyncPair, std::int32_t> refused[] = {
        {pairOf(table(true, 0), table(false, 0)), 61},
        {pairOf(table(true, 110000), table(false, 110000)), 60},
    };
    for (const auto& [pair, code] : refused) {
        SCOPED_TRACE(code);
        runOnAppDb({"create table SourceExtraAll (id integer)", "create table KEY_REGION (id integer)"});
        try {
            classification.ClassifyRows(zelk::kTaskCompare, pair);
            ADD_FAILURE() << "classified";
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.number(), zelk::EngineErrorNumber(code));
        }
        for (const std::string_view name : zelk::kClassTableDropList) EXPECT_FALSE(appDbTableExists(name)) << name;
    }
}

// 100,100 rows a side, 100,000 of each in the common range of ids 101 to 100,100: the rows
// outside it are one-sided, not left out.
TEST_F(ClassificationChoice, RowsOutsideTheCommonKeyRangeAreClassifiedOneSided) {
    const auto pair = pairOf(table(true, 100100), table(false, 100100, "integer", 100));
    ASSERT_EQ(zelk::ChooseClassificationMethod(*engine_, *engine_, 30, pair).sourceRows, 100000);
    zelk::RowClassification classification(*engine_, *engine_);
    const zelk::ClassTableMask mask = classification.ClassifyRows(zelk::kTaskCompare, pair);
    const zelk::ClassTableCounts counts = classification.Tables().Counts(mask);
    EXPECT_EQ(counts.sourceOnly, 100);
    EXPECT_EQ(counts.targetOnly, 100);
    EXPECT_EQ(counts.differing, 0);
    EXPECT_EQ(counts.equal, -1);
    EXPECT_EQ(counts.common, -1);
    EXPECT_EQ(appDbRows("select min(id), max(id) from SourceExtraKey"), (zelk::test_support::Rows{{"1", "100"}}));
    EXPECT_EQ(appDbRows("select min(id), max(id) from TargetExtraKey"),
              (zelk::test_support::Rows{{"100101", "100200"}}));
}

TEST_F(ClassificationChoice, EmptyTablesOfEachBitAndTheirCounts) {
    const auto pair = pairOf(table(true, 10), table(false, 20, "bigint"));
    zelk::ClassTables tables(*engine_);
    tables.DropClassTables();
    for (const std::int32_t bit : {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024}) {
        SCOPED_TRACE(bit);
        tables.CreateEmptyClassTable(bit, pair);
        const auto columns = appDbRows("select name from pragma_table_info('" + std::string(zelk::ClassTableName(bit)) +
                                       "') order by cid");
        const bool allColumns = bit == 1 || bit == 8 || bit == 16;
        EXPECT_EQ(columns, allColumns ? (zelk::test_support::Rows{{"id"}, {"v"}}) : (zelk::test_support::Rows{{"id"}}));
    }
    const zelk::ClassTableCounts counts = tables.Counts(30);
    EXPECT_EQ(counts.sourceOnly, 0);
    EXPECT_EQ(counts.targetOnly, 0);
    EXPECT_EQ(counts.differing, 0);
    EXPECT_EQ(counts.equal, -1);
    EXPECT_EQ(counts.common, -1);
    tables.DropClassTables();
    for (const std::string_view name : zelk::kClassTableDropList) EXPECT_FALSE(appDbTableExists(name)) << name;
}

// The drop reaches the tables of the run's suffix in the application database's own file, in
// any case of their names, and leaves the other runs' tables and a file attached to the
// connection that holds tables of the same names.
TEST_F(ClassificationChoice, DroppingClassTablesKeepsToTheRunsOwnTablesInTheOwnFile) {
    const std::string attached = zelk::test_support::freshSqliteFile(
        {"create table SourceExtraAll_run (id integer)", "create table TargetLikeKey_run (id integer)"});
    runOnAppDb({"create table sourceextraall_RUN (id integer)", "create table KEY_REGION_run (id integer)",
                "create table SourceExtraAll_other (id integer)", "attach database '" + attached + "' as kept"});
    zelk::ClassTables(*engine_).DropClassTables("_run");
    EXPECT_FALSE(appDbTableExists("sourceextraall_RUN"));
    EXPECT_FALSE(appDbTableExists("KEY_REGION_run"));
    EXPECT_TRUE(appDbTableExists("SourceExtraAll_other"));
    EXPECT_EQ(appDbRows("select name from kept.sqlite_master order by name"),
              (zelk::test_support::Rows{{"SourceExtraAll_run"}, {"TargetLikeKey_run"}}));
    runOnAppDb({"detach database kept", "drop table SourceExtraAll_other"});
}

// A trailing blank does not make another key, a letter's case does, and a key holding Null
// matches nothing.
TEST_F(ClassificationChoice, TheMergePairsKeysAsTheyCompare) {
    liteServer_->execute("create table a (code varchar(5), k integer, v varchar(5))");
    liteServer_->execute("insert into a values ('A1 ', 1, 'x'), ('b', 1, 'y'), (null, 1, 'z'), ('n', null, 'w')");
    second_->execute("create table b (code varchar(5), k integer, v varchar(5))");
    second_->execute("insert into b values ('A1', 1, 'x  '), ('B', 1, 'y'), (null, 1, 'z'), ('n', null, 'w')");
    const auto pair = pairOf("[lite].a(*code, *k, v)", "[lite2].b(*code, *k, v)");
    zelk::RowClassification classification(*engine_, *engine_);
    classification.Tables().DropClassTables();
    classification.ClassifyByMerge(pair, 511);
    const auto keys = [this](const char* table) {
        return appDbRows(std::string("select trim(code), k from ") + table + " order by code, k");
    };
    using zelk::test_support::Rows;
    EXPECT_EQ(keys("SourceExtraKey"), (Rows{{std::nullopt, "1"}, {"b", "1"}, {"n", std::nullopt}}));
    EXPECT_EQ(keys("TargetExtraKey"), (Rows{{std::nullopt, "1"}, {"B", "1"}, {"n", std::nullopt}}));
    EXPECT_EQ(keys("SourceLikeKey"), (Rows{{"A1", "1"}}));
    EXPECT_EQ(keys("TargetCommonKey"), (Rows{{"A1", "1"}}));
    EXPECT_EQ(keys("SourceUnlikeAll"), Rows{});
}

// Whole numbers against texts: paired by value through the key region where it can serve the
// task; merged where the target's extra keys are wanted, which the two orders forbid.
TEST_F(ClassificationChoice, KeysOfDifferentTypesPairByValueOrAreRefused) {
    liteServer_->execute("create table n (id integer, v integer)");
    liteServer_->execute("insert into n values (1, 1), (2, 2), (10, 3)");
    second_->execute("create table t (id varchar(5), v integer)");
    second_->execute("insert into t values ('1', 1), ('10', 3), ('11', 4), ('2', 9)");
    const auto pair = pairOf("[lite].n(*id, v)", "[lite2].t(*id, v)");
    EXPECT_EQ(zelk::ChooseClassificationMethod(*engine_, *engine_, 9, pair).method, Method::KeyRegionSingle);

    zelk::RowClassification classification(*engine_, *engine_);
    EXPECT_EQ(classification.ClassifyRows(zelk::kTaskInsert + zelk::kTaskUpdate, pair), 9);
    EXPECT_EQ(appDbRows("select id from SourceExtraAll"), zelk::test_support::Rows{});
    EXPECT_EQ(appDbRows("select id, v from SourceUnlikeAll"), (zelk::test_support::Rows{{"2", "2"}}));

    try {
        classification.ClassifyRows(zelk::kTaskCompare, pair);
        ADD_FAILURE() << "classified";
    } catch (const automation::EngineError& error) {
        EXPECT_NE(error.description().find("do not come in the order of their keys"), std::string::npos)
            << error.description();
    }
}

}  // namespace
