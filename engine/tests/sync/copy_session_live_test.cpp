// A table synchronised into PostgreSQL slice by slice, as a caller with a filter per slice runs
// it: every slice's target reads by COPY share one session of the client library, and a server
// that restarted between two runs gets a new one, the runs reading by COPY all the same. Each
// slice changes, adds and removes exactly the rows of its own key range, those at its edges
// included.

#include "routing_test_support.h"

#include "facade/tarnwick.h"
#include "zelk/sync_task_bits.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using zelk::test_support::openConnection;
using zelk::test_support::Rows;
using zelk::test_support::uniqueName;

constexpr int kRows = 60;
constexpr int kSliceRows = 20;

// Where each id stands before the first run: rows the target lacks, rows only the target has,
// and rows whose name the target holds otherwise; each class at the slices' edges too.
const std::set<int> kOnlyInSource = {10, 20, 21, 40, 41};
const std::set<int> kOnlyInTarget = {15, 30, 31};
const std::set<int> kChanged = {1, 5, 19, 22, 39, 42, 60};

std::string row(int id, const std::string& name) {
    return std::to_string(id) + ", '" + name + "-" + std::to_string(id) + "', " + std::to_string(id * 3);
}

struct SliceCounts {
    std::int32_t updated = 0;
    std::int32_t inserted = 0;
    std::int32_t deleted = 0;
    bool operator==(const SliceCounts&) const = default;
};

class CopySessionLive : public zelk::test_support::RoutingFixture {
protected:
    // Inserts and updates, then the target's rows the source lacks removed, of the ids in
    // (after, after + kSliceRows].
    SliceCounts synchroniseSlice(int after) {
        const std::string filter =
            " on id > " + std::to_string(after) + " and id <= " + std::to_string(after + kSliceRows);
        const std::string source = "[lite]." + table_ + "(*id, name, amount)" + filter;
        const std::string target = "[spare]." + table_ + "(*id, name, amount)" + filter;
        SliceCounts counts;
        std::int32_t task = zelk::kTaskInsert | zelk::kTaskUpdate;
        engine_->TransferData(source, target, task, counts.updated, counts.inserted, counts.deleted);
        std::int32_t clear = zelk::kClearTargetExtra;
        counts.deleted = engine_->ClearData(source, target, clear);
        return counts;
    }

    // Each slice in turn; the counts of each.
    std::vector<SliceCounts> synchroniseAll() {
        std::vector<SliceCounts> counts;
        for (int after = 0; after < kRows; after += kSliceRows) counts.push_back(synchroniseSlice(after));
        return counts;
    }

    // The server processes that have run a COPY of the table.
    std::int64_t copySessions(ado::Connection& server) const {
        const Rows found = sourceRows(server,
                                      "SELECT count(DISTINCT pid) FROM pg_stat_activity WHERE query LIKE "
                                      "'COPY (%" +
                                          table_ + "%'");
        return found.size() == 1 && found[0][0] ? std::stoll(*found[0][0]) : -1;
    }

    std::size_t driverReadLines() const {
        std::size_t lines = 0;
        for (const std::string& line : progressLines())
            if (line.find("read through the driver") != std::string::npos) ++lines;
        return lines;
    }

    std::string table_ = uniqueName("tw_slices");
};

TEST_F(CopySessionLive, SlicesShareOneCopySessionThatARestartedServerReplaces) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    engine_->AddDbAlias("spare", "", spare.name, spare.user, spare.password);
    otherServers_.push_back(openConnection(spare));
    ado::Connection& server = *otherServers_.back();
    std::vector<std::string> sourceValues, targetValues;
    for (int id = 1; id <= kRows; ++id) {
        if (!kOnlyInTarget.count(id)) sourceValues.push_back(row(id, "name"));
        if (!kOnlyInSource.count(id)) targetValues.push_back(row(id, kChanged.count(id) ? "old" : "name"));
    }
    const std::string definition = "id INTEGER PRIMARY KEY, name VARCHAR(20), amount INTEGER";
    createTable(*liteServer_, "lite", table_, definition, sourceValues);
    createTable(server, "spare", table_, definition, targetValues);
    const std::string everyRow = "SELECT id, name, amount FROM " + table_ + " ORDER BY id";

    // Per slice of 20 ids: updated 1, 5, 19 | 22, 39 | 42, 60; inserted 10, 20 | 21, 40 | 41;
    // removed 15 | 30, 31 | none.
    const std::vector<SliceCounts> first{{3, 2, 1}, {2, 2, 2}, {2, 1, 0}};
    EXPECT_EQ(synchroniseAll(), first);
    EXPECT_EQ(sourceRows(server, everyRow), sourceRows(*liteServer_, everyRow));
    EXPECT_EQ(copySessions(server), 1) << "every slice's reads share one session";
    EXPECT_EQ(driverReadLines(), 0u);

    ASSERT_TRUE(tarnwick::testing::crashSparePostgres()) << "the spare server stops at once";
    ASSERT_TRUE(tarnwick::testing::startSparePostgres()) << "the spare server starts again";
    otherServers_.push_back(openConnection(spare));
    ado::Connection& restarted = *otherServers_.back();
    liteServer_->execute("UPDATE " + table_ + " SET name = 'new-' || id WHERE id IN (1, 20, 21, 59)");
    liteServer_->execute("DELETE FROM " + table_ + " WHERE id IN (2, 41)");
    liteServer_->execute("INSERT INTO " + table_ + " VALUES (" + row(15, "name") + ")");

    const std::vector<SliceCounts> second{{2, 1, 1}, {1, 0, 0}, {1, 0, 1}};
    EXPECT_EQ(synchroniseAll(), second);
    EXPECT_EQ(sourceRows(restarted, everyRow), sourceRows(*liteServer_, everyRow));
    EXPECT_EQ(copySessions(restarted), 1) << "the new server's reads share one session";
    EXPECT_EQ(driverReadLines(), 0u) << "the runs after the restart read by COPY";
}

}  // namespace
