// Key uniqueness and key mapping through the engine's routing, on every engine a table can be
// on: a SQLite file alias, the SQLite data source, PostgreSQL and MariaDB. The fixtures hold
// duplicated keys, keys with null parts and keys that no referenced table holds.

#include "sync_test_support.h"

#include "ado/recordset.h"
#include "facade/tarnwick.h"
#include "sync/sync_statements.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

namespace {

using zelk::test_support::raisedError;
using zelk::test_support::Rows;
using zelk::test_support::sortedRows;
using zelk::test_support::SyncFixture;
using zelk::test_support::uniqueName;

class KeyChecks : public SyncFixture {
protected:
    // orders (id, code, cust, region, qty) and two customer tables on the side's engine.
    void makeTables(const zelk::test_support::SideEngine& side) {
        orders_ = "[" + side.alias + "]." + (ordersName_ = uniqueName("tw_orders"));
        customers_ = "[" + side.alias + "]." + (customersName_ = uniqueName("tw_cust"));
        others_ = "[" + side.alias + "]." + (othersName_ = uniqueName("tw_cust2"));
        createTable(*side.server, side.alias, ordersName_,
                    "id integer, code varchar(10), cust integer, region integer, qty integer",
                    {"1, 'a', 10, 1, 5", "1, 'a', 20, 1, 5", "2, 'b', 30, 2, 5", "2, null, 30, null, 5",
                     "null, null, null, null, 5", "3, 'c', 40, 1, 0", "3, 'c', 40, 1, 0", "4, 'd', 50, 9, 5"});
        createTable(*side.server, side.alias, customersName_, "cid integer, region integer, live integer",
                    {"10, 1, 1", "40, 1, 0", "null, null, 1"});
        createTable(*side.server, side.alias, othersName_, "cid integer, region integer", {"20, 1", "30, 2", "50, 1"});
    }

    bool uniqueness(const std::string& definition, Rows& bad) {
        std::shared_ptr<ado::Recordset> rows;
        const bool unique = engine_->CheckUniqueness(definition, rows);
        bad = sortedRows(*rows);
        return unique;
    }

    bool mapping(std::string fk, Rows& bad, std::string pk1, const std::string& pk2 = {}) {
        std::shared_ptr<ado::Recordset> rows;
        zelk::ITarnwick& engine = *engine_;
        const bool mapped = engine.CheckKeyMapping(fk, rows, pk1, pk2);
        bad = sortedRows(*rows);
        return mapped;
    }

    std::string orders_, customers_, others_;
    std::string ordersName_, customersName_, othersName_;
};

TEST_F(KeyChecks, UniquenessReportsDuplicatesAndNullsOnEachEngine) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    for (const auto& side : engines()) {
        SCOPED_TRACE(side.alias);
        makeTables(side);
        Rows bad;
        EXPECT_FALSE(uniqueness(orders_ + "(id)", bad));
        EXPECT_EQ(bad, (Rows{{std::nullopt}, {"1"}, {"2"}, {"3"}}));
        // A key of two parts: one null part is reported, as is the wholly null key, each once.
        EXPECT_FALSE(uniqueness(orders_ + "(id, code)", bad));
        EXPECT_EQ(bad, (Rows{{std::nullopt, std::nullopt}, {"1", "a"}, {"2", std::nullopt}, {"3", "c"}}));
        // The filter limits the rows examined: the duplicated 3 has qty 0.
        EXPECT_FALSE(uniqueness(orders_ + "(id, code) ON qty > 0 and id is not null", bad));
        EXPECT_EQ(bad, (Rows{{"1", "a"}, {"2", std::nullopt}}));
        EXPECT_TRUE(uniqueness(orders_ + "(cust) on cust < 30", bad));
        EXPECT_TRUE(bad.empty());
    }
}

TEST_F(KeyChecks, MappingReportsUnmatchedAndPartlyNullKeysOnEachEngine) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    for (const auto& side : engines()) {
        SCOPED_TRACE(side.alias);
        makeTables(side);
        Rows bad;
        // One key column: once per referencing row, nulls never.
        EXPECT_FALSE(mapping(orders_ + "(cust)", bad, customers_ + "(cid)"));
        EXPECT_EQ(bad, (Rows{{"20"}, {"30"}, {"30"}, {"50"}}));
        // A key found in either referenced table is mapped; each table's own filter limits it.
        EXPECT_FALSE(mapping(orders_ + "(cust)", bad, customers_ + "(cid) on live = 1", others_ + "(cid)"));
        EXPECT_EQ(bad, (Rows{{"40"}, {"40"}}));
        EXPECT_TRUE(mapping(orders_ + "(cust) on qty > 0", bad, customers_ + "(cid)", others_ + "(cid)"));
        // Two key columns: distinct values, partly null keys too, wholly null keys never.
        EXPECT_FALSE(mapping(orders_ + "(cust, region)", bad, customers_ + "(cid, region)", others_ + "(cid, region)"));
        EXPECT_EQ(bad, (Rows{{"30", std::nullopt}, {"50", "9"}}));
    }
}

TEST_F(KeyChecks, KeyCountsThatDifferAndBadDefinitionsAreRefusedBeforeAnythingRuns) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    makeTables(engines().back());
    auto untouched = ado::Recordset::create();
    std::shared_ptr<ado::Recordset> rows = untouched;
    std::string fk = orders_ + "(cust, region)";
    std::string pk = customers_ + "(cid)";
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { static_cast<zelk::ITarnwick&>(*engine_).CheckKeyMapping(fk, rows, pk); },
             [&] { engine_->CheckUniqueness(orders_ + "(id) where qty > 0", rows); },
             [&] { engine_->CheckUniqueness(orders_ + " id", rows); }}) {
        const auto error = raisedError(call);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), zelk::EngineErrorNumber(41));
        EXPECT_EQ(error->description(), "Bad arguments to fuction IsUnique() or IsRelated()");
        EXPECT_EQ(rows, untouched);
    }
    // A column the table lacks is the database's own error, passed on unchanged.
    const auto error = raisedError([&] { engine_->CheckUniqueness(orders_ + "(nosuch)", rows); });
    ASSERT_TRUE(error);
    EXPECT_NE(error->number(), zelk::EngineErrorNumber(41));
    EXPECT_EQ(rows, untouched);
}

}  // namespace
