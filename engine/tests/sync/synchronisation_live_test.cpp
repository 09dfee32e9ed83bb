// Comparison, deletion, transfer and relocation end to end on SQLite (a file alias and the
// SQLite data source), PostgreSQL and MariaDB: each pair of tables holds new, changed, equal
// and target-only rows (with Nulls, quotes and non-ASCII text); after every run the target is
// compared row by row with the table expected, and every source row is accounted for.

#include "sync_test_support.h"

#include "ado/cancellation.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/collection.h"
#include "automation/vb_date.h"
#include "facade/tarnwick.h"
#include "sync/overlapped_update.h"
#include "sync/sync_definition.h"
#include "vumo/vumo.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace {

using zelk::test_support::raisedError;
using zelk::test_support::Rows;
using zelk::test_support::runStatements;
using zelk::test_support::SideEngine;
using zelk::test_support::SyncFixture;

constexpr int kSourceRows = 40;
constexpr int kEqualRows = 10;      // ids 1..10 equal on both sides
constexpr int kDifferingRows = 10;  // ids 11..20 changed in the target
constexpr int kTargetOnlyRows = 5;  // ids 101..105
constexpr int kSourceOnlyRows = kSourceRows - kEqualRows - kDifferingRows;

long idOf(const std::vector<std::optional<std::string>>& row) { return std::stol(*row[0]); }

struct Classified {
    Rows equal, differing, sourceOnly, targetOnly;
};

Classified classify(const Rows& source, const Rows& target) {
    std::map<long, const std::vector<std::optional<std::string>>*> targetById;
    for (const auto& row : target) targetById[idOf(row)] = &row;
    Classified c;
    for (const auto& row : source) {
        const auto found = targetById.find(idOf(row));
        if (found == targetById.end()) {
            c.sourceOnly.push_back(row);
            continue;
        }
        (*found->second == row ? c.equal : c.differing).push_back(row);
        targetById.erase(found);
    }
    for (const auto& [id, row] : targetById) c.targetOnly.push_back(*row);
    return c;
}

// The target a transfer with the task must leave.
Rows transferred(const Rows& source, const Rows& target, std::int32_t task) {
    const bool inserts = (task & 1) != 0 || task == zelk::kTaskRelocate;
    const bool updates = (task & 2) != 0 || task == zelk::kTaskRelocate;
    std::map<long, std::vector<std::optional<std::string>>> result;
    for (const auto& row : target) result[idOf(row)] = row;
    for (const auto& row : source) {
        const auto found = result.find(idOf(row));
        if (found == result.end() ? inserts : updates) result[idOf(row)] = row;
    }
    Rows rows;
    for (auto& [id, row] : result) rows.push_back(std::move(row));
    return rows;
}

// The target a deletion with the task must leave.
Rows cleared(const Rows& source, const Rows& target, std::int32_t task) {
    const Classified c = classify(source, target);
    std::map<long, bool> gone;
    if ((task & zelk::kClearTargetExtra) != 0)
        for (const auto& row : c.targetOnly) gone[idOf(row)] = true;
    const std::int32_t rest = task & zelk::kClearCommon;
    if (rest == zelk::kClearLike || rest == zelk::kClearCommon)
        for (const auto& row : c.equal) gone[idOf(row)] = true;
    if (rest == zelk::kClearUnlike || rest == zelk::kClearCommon) {
        for (const auto& row : c.differing) gone[idOf(row)] = true;
    }
    Rows kept;
    for (const auto& row : target)
        if (!gone.contains(idOf(row))) kept.push_back(row);
    return kept;
}

class SynchronisationLive : public SyncFixture {
protected:
    struct Pair {
        const SideEngine* source;
        const SideEngine* target;
        std::string sourceTable;
        std::string targetTable;
        std::string sourceText() const { return "[" + source->alias + "]." + sourceTable + "(*id, name, amount, day)"; }
        std::string targetText() const { return "[" + target->alias + "]." + targetTable + "(*id, name, amount, day)"; }
    };

    // A source of 40 rows and a target that holds ten of them equal, ten changed (a text, a
    // Null against a value, an amount) and five rows of its own; empty when asked.
    Pair makePair(const SideEngine& source, const SideEngine& target, bool emptyTarget = false) {
        Pair made{&source, &target, fillRowsTable(*source.server, "tw_syn_s", kSourceRows), {}};
        made.targetTable = fillRowsTable(*target.server, "tw_syn_t", emptyTarget ? 0 : 20);
        if (emptyTarget) return made;
        const std::string& t = made.targetTable;
        runStatements(*target.server,
                      {"update " + t + " set name = 'changed' where id between 11 and 13",
                       "update " + t + " set name = null where id between 14 and 15",
                       "update " + t + " set amount = 1.25 where id between 16 and 20",
                       "insert into " + t +
                           " values (101, 'only ''here''', 1.00, '2001-01-01'), (102, null, null, null), "
                           "(103, 'x', 2.00, '2002-02-02'), (104, '\xC3\xA9t\xC3\xA9', 3.00, null), "
                           "(105, 'y', 4.00, '2005-05-05')"});
        return made;
    }

    Rows sourceNow(const Pair& p) { return comparableRows(*p.source->server, p.sourceTable); }
    Rows targetNow(const Pair& p) { return comparableRows(*p.target->server, p.targetTable); }

    // Pairs of every engine with the next two others.
    std::vector<std::pair<SideEngine, SideEngine>> enginePairs() {
        const std::vector<SideEngine> all = engines();
        std::vector<std::pair<SideEngine, SideEngine>> pairs;
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t step = 1; step < all.size(); ++step)
                pairs.emplace_back(all[i], all[(i + step) % all.size()]);
        return pairs;
    }
};

TEST_F(SynchronisationLive, EveryTransferTaskLeavesTheExpectedTargetOnEveryEnginePair) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    for (const auto& [source, target] : enginePairs()) {
        for (const std::int32_t task : {1, 2, 3, 4}) {
            SCOPED_TRACE(source.alias + " -> " + target.alias + ", task " + std::to_string(task));
            const Pair p = makePair(source, target);
            const Rows sourceBefore = sourceNow(p), targetBefore = targetNow(p);
            const Classified c = classify(sourceBefore, targetBefore);
            ASSERT_EQ(c.sourceOnly.size(), std::size_t(kSourceOnlyRows));
            ASSERT_EQ(c.differing.size(), std::size_t(kDifferingRows));
            std::int32_t taskType = task, updated = -1, inserted = -1, deleted = -1;
            if (task == zelk::kTaskRelocate)
                engine_->RelocateData(p.sourceText(), p.targetText(), updated, inserted, deleted);
            else
                engine_->TransferData(p.sourceText(), p.targetText(), taskType, updated, inserted, deleted);

            EXPECT_EQ(targetNow(p), transferred(sourceBefore, targetBefore, task));
            const bool inserts = task != 2, updates = task != 1;
            EXPECT_EQ(inserted, inserts ? kSourceOnlyRows : 0);
            EXPECT_EQ(updated, updates ? kDifferingRows : 0);
            if (task == zelk::kTaskRelocate) {
                EXPECT_EQ(inserted + updated + kEqualRows, kSourceRows) << "every source row accounted for";
                EXPECT_EQ(deleted, kSourceRows);
                EXPECT_TRUE(sourceNow(p).empty());
            } else {
                EXPECT_EQ(deleted, 0);
                EXPECT_EQ(sourceNow(p), sourceBefore);
            }
        }
    }
}

TEST_F(SynchronisationLive, AnEmptyTargetTakesEverySourceRowOrNoneForAnUpdate) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    for (const auto& [source, target] : enginePairs()) {
        for (const std::int32_t task : {2, 3, 4}) {
            SCOPED_TRACE(source.alias + " -> " + target.alias + ", task " + std::to_string(task));
            const Pair p = makePair(source, target, true);
            const Rows sourceBefore = sourceNow(p);
            std::int32_t taskType = task, updated = -1, inserted = -1, deleted = -1;
            engine_->TransferData(p.sourceText(), p.targetText(), taskType, updated, inserted, deleted);
            EXPECT_EQ(targetNow(p), task == 2 ? Rows{} : sourceBefore);
            EXPECT_EQ(inserted, task == 2 ? 0 : kSourceRows);
            EXPECT_EQ(updated, 0);
            EXPECT_EQ(sourceNow(p), task == 4 ? Rows{} : sourceBefore);
        }
    }
}

TEST_F(SynchronisationLive, EveryDeletionTaskRemovesExactlyItsTargetRows) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    const auto pairs = enginePairs();
    const std::vector<std::int32_t> tasks = {8, 16, 32, 48, 24, 40, 56};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto& [source, target] = pairs[i];
        const std::int32_t task = tasks[i % tasks.size()];
        SCOPED_TRACE(source.alias + " -> " + target.alias + ", task " + std::to_string(task));
        const Pair p = makePair(source, target);
        const Rows sourceBefore = sourceNow(p), targetBefore = targetNow(p);
        const Rows expected = cleared(sourceBefore, targetBefore, task);
        std::int32_t taskType = task;
        const std::int16_t deleted = engine_->ClearData(p.sourceText(), p.targetText(), taskType);
        EXPECT_EQ(targetNow(p), expected);
        EXPECT_EQ(deleted, static_cast<std::int16_t>(targetBefore.size() - expected.size()));
        EXPECT_EQ(sourceNow(p), sourceBefore);
    }
}

TEST_F(SynchronisationLive, TheComparisonListsEachClassOnEveryEnginePair) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    for (const auto& [source, target] : enginePairs()) {
        SCOPED_TRACE(source.alias + " -> " + target.alias);
        const Pair p = makePair(source, target);
        const auto result = engine_->CompareData(p.sourceText(), p.targetText());
        ASSERT_EQ(result->count(), 4u);
        const auto rowsOf = [&](std::size_t item) {
            return result->item(item).object<ado::Recordset>()->recordCount();
        };
        EXPECT_EQ(rowsOf(1), kSourceOnlyRows);
        EXPECT_EQ(rowsOf(2), kTargetOnlyRows);
        EXPECT_EQ(rowsOf(3), kDifferingRows);
        EXPECT_EQ(rowsOf(4), kDifferingRows);
        EXPECT_EQ(result->item(3).object<ado::Recordset>()->fields().count(), 4u);
    }
}

TEST_F(SynchronisationLive, TheComparisonTellsWhatItFoundNoDifferenceIn) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const SideEngine lite{"lite", liteServer_.get()}, pgSide{"pg", pgServer_.get()};
    {
        const Pair p{&lite, &pgSide, fillRowsTable(*liteServer_, "tw_cmp_s", 12),
                     fillRowsTable(*pgServer_, "tw_cmp_t", 12)};
        const auto result = engine_->CompareData(p.sourceText(), p.targetText());
        ASSERT_EQ(result->count(), 1u);
        EXPECT_EQ(result->item(1).toString(), "No difference found.");
    }
    const Pair p{&lite, &pgSide, fillRowsTable(*liteServer_, "tw_cmp_s", 12),
                 fillRowsTable(*pgServer_, "tw_cmp_t", 15)};
    const auto result = engine_->CompareData(p.sourceText(), p.targetText());
    ASSERT_EQ(result->count(), 3u);
    EXPECT_EQ(result->item(1).toString(),
              "[lite]." + p.sourceTable + " does not have key values outside the common key value region.");
    EXPECT_EQ(result->item(2).object<ado::Recordset>()->recordCount(), 3);
    EXPECT_EQ(result->item(3).toString(), "No difference found in non-key values.");
}

// Both sides on desktop-database aliases: one statement per step, and the relocation's
// removal by the deletion with the roles swapped.
TEST_F(SynchronisationLive, ADesktopPairWritesByStatements) {
    const std::string otherFile = zelk::test_support::freshSqliteFile();
    engine_->AddDbAlias("lite2", otherFile, "", "", "");
    otherServers_.push_back(zelk::test_support::openSqliteFile(otherFile));
    const SideEngine lite{"lite", liteServer_.get()}, lite2{"lite2", otherServers_.back().get()};
    for (const std::int32_t task : {1, 2, 3, 4}) {
        SCOPED_TRACE("task " + std::to_string(task));
        const Pair p = makePair(lite, lite2);
        const Rows sourceBefore = sourceNow(p), targetBefore = targetNow(p);
        std::int32_t taskType = task, updated = -1, inserted = -1, deleted = -1;
        engine_->TransferData(p.sourceText(), p.targetText(), taskType, updated, inserted, deleted);
        EXPECT_EQ(targetNow(p), transferred(sourceBefore, targetBefore, task));
        EXPECT_EQ(inserted, task == 2 ? 0 : kSourceOnlyRows);
        EXPECT_EQ(updated, task == 1 ? 0 : kDifferingRows);
        EXPECT_EQ(deleted, task == 4 ? kSourceRows : 0);
        EXPECT_EQ(sourceNow(p).size(), task == 4 ? 0u : sourceBefore.size());
    }
}

TEST_F(SynchronisationLive, SidesOnOneAliasAreRefusedBeforeAnythingIsClassified) {
    const std::string table = fillRowsTable(*liteServer_, "tw_same", 3);
    const std::string text = "[lite]." + table + "(*id, name)";
    const std::string other = "[LITE]." + table + "(*id, name)";
    std::int32_t task = 3, updated = 0, inserted = 0, deleted = 0;
    const auto error = raisedError([&] { engine_->TransferData(text, other, task, updated, inserted, deleted); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), zelk::EngineErrorNumber(59));
    const auto compared = raisedError([&] { engine_->CompareData(text, other); });
    ASSERT_TRUE(compared);
    EXPECT_EQ(compared->number(), zelk::EngineErrorNumber(59));
}

}  // namespace

namespace {

class SynchronisationEdges : public SynchronisationLive {
protected:
    // (id key, name, note long text) with 5,000-character notes; ids and notes as given.
    std::string longTable(const SideEngine& side, const std::string& stem,
                          const std::vector<std::pair<int, char>>& rows) {
        const std::string table = zelk::test_support::uniqueName(stem);
        std::vector<std::string> values;
        for (const auto& [id, letter] : rows)
            values.push_back(std::to_string(id) + ", 'n" + std::to_string(id) + "', '" + std::string(5000, letter) +
                             "'");
        createTable(*side.server, "", table, "id integer primary key, name varchar(20), note text", values);
        return table;
    }

    static Rows longRows(const SideEngine& side, const std::string& table) {
        return sourceRows(*side.server, "select id, name, note from " + table + " order by id");
    }
};

// A target with a long column: only the keys are classified, the rows go key by key, and the
// task's insert and update bits are honoured.
TEST_F(SynchronisationEdges, ALongColumnMovesKeyByKeyWithTheTasksBits) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const SideEngine lite{"lite", liteServer_.get()}, pgSide{"pg", pgServer_.get()},
        mariaSide{"maria", mariaServer_.get()};
    for (const auto& [source, target] :
         {std::pair{lite, pgSide}, std::pair{pgSide, mariaSide}, std::pair{mariaSide, pgSide}}) {
        for (const std::int32_t task : {1, 2, 3, 4}) {
            SCOPED_TRACE(source.alias + " -> " + target.alias + ", task " + std::to_string(task));
            const std::string from = longTable(source, "tw_long_s", {{1, 'a'}, {2, 'b'}, {3, 'c'}, {4, 'd'}});
            const std::string to = longTable(target, "tw_long_t", {{1, 'a'}, {2, 'x'}, {9, 'z'}});
            const Rows sourceBefore = longRows(source, from), targetBefore = longRows(target, to);
            std::int32_t taskType = task, updated = -1, inserted = -1, deleted = -1;
            const std::string columns = "(*id, name, note)";
            engine_->TransferData("[" + source.alias + "]." + from + columns, "[" + target.alias + "]." + to + columns,
                                  taskType, updated, inserted, deleted);
            EXPECT_EQ(longRows(target, to), transferred(sourceBefore, targetBefore, task));
            EXPECT_EQ(inserted, task == 2 ? 0 : 2);
            // The key-driven update writes every common key, equal ones too.
            EXPECT_EQ(updated, task == 1 ? 0 : 2);
            EXPECT_EQ(longRows(source, from).size(), task == 4 ? 0u : 4u);
        }
    }
}

// A query's copy cannot give up moved rows: the relocation is refused before anything is
// written, into an empty target as into one with rows; a transfer from a query goes on.
TEST_F(SynchronisationEdges, ARelocationFromAQueryIsRefusedBeforeAnythingIsWritten) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string from = fillRowsTable(*liteServer_, "tw_query_s", 8);
    const std::string query = "SELECT id, name, amount, day FROM [lite]." + from + " WHERE id > 2";
    for (const bool emptyTarget : {true, false}) {
        SCOPED_TRACE(emptyTarget ? "empty target" : "target with rows");
        const std::string to = fillRowsTable(*pgServer_, "tw_query_t", emptyTarget ? 0 : 3);
        const std::string target = "[pg]." + to + "(*id, name, amount, day)";
        const Rows before = comparableRows(*pgServer_, to);
        std::int32_t updated = -1, inserted = -1, deleted = -1;
        const auto error = raisedError([&] { engine_->RelocateData(query, target, updated, inserted, deleted); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), zelk::EngineErrorNumber(63));
        EXPECT_EQ(comparableRows(*pgServer_, to), before);
        EXPECT_EQ(comparableRows(*liteServer_, from).size(), 8u);

        std::int32_t task = 3;
        engine_->TransferData(query, target, task, updated, inserted, deleted);
        EXPECT_EQ(comparableRows(*pgServer_, to).size(), emptyTarget ? 6u : 8u) << "ids 3..8 written, 1 and 2 kept";
        EXPECT_EQ(inserted, emptyTarget ? 6 : 5);
    }
}

// Rows the target refuses stay in the source, are named in the bad-record file and complete
// the count of the source's rows.
TEST_F(SynchronisationEdges, RefusedRowsStayInTheSourceAndAreNamed) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const SideEngine lite{"lite", liteServer_.get()}, pgSide{"pg", pgServer_.get()},
        mariaSide{"maria", mariaServer_.get()};
    for (const SideEngine& target : {pgSide, mariaSide}) {
        SCOPED_TRACE(target.alias);
        const Pair p = makePair(lite, target);
        runStatements(*target.server, {"alter table " + p.targetTable + " add constraint " + p.targetTable +
                                       "_c check (id <> 25 and id <> 33 and (id < 11 or id > 13 or name <> 'x'))"});
        runStatements(*liteServer_, {"update " + p.sourceTable + " set name = 'x' where id = 12"});
        const std::string badFile = tarnwick::testing::makeTempFolder("bad") + "/bad.xml";
        ASSERT_TRUE(engine_->OpenBadRecordFile(badFile, "id"));
        std::int32_t updated = -1, inserted = -1, deleted = -1;
        engine_->RelocateData(p.sourceText(), p.targetText(), updated, inserted, deleted);
        engine_->CloseBadRecordFile();

        EXPECT_EQ(inserted, kSourceOnlyRows - 2);
        EXPECT_EQ(updated, kDifferingRows - 1);
        EXPECT_EQ(inserted + updated + kEqualRows + 3, kSourceRows) << "every source row accounted for";
        EXPECT_EQ(deleted, kSourceRows - 3);
        Rows kept;
        for (const auto& row : sourceNow(p)) kept.push_back({row[0]});
        EXPECT_EQ(kept, (Rows{{"12"}, {"25"}, {"33"}}));
        auto bad = ado::Recordset::create();
        bad->openFile(badFile);
        std::vector<std::string> named;
        for (; !bad->eof(); bad->moveNext()) named.push_back(bad->fields()["id"].value().toString());
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, (std::vector<std::string>{"12", "25", "33"}));
    }
}

// Transfers started by the native library since the count was last read.
std::atomic<int> transfersStarted{0};

std::int32_t countStarts(std::int32_t, std::int32_t phase) {
    if (phase == 1) ++transfersStarted;
    return 0;
}

// The lines of a log file, without their line ends.
std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

struct PartsCase {
    const SideEngine* target;
    std::int32_t task;
    // The target takes the first part slowly: the walk ends while it is written, and the rows
    // after it gather into one part.
    bool slowFirstPart = false;
};

// Makes each update of a row up to the id wait, so that a part holding them takes seconds.
void slowUpdatesUpTo(ado::Connection& pg, const std::string& table, int id) {
    runStatements(
        pg, {"CREATE OR REPLACE FUNCTION tw_parts_slow() RETURNS trigger AS $$ BEGIN IF NEW.id <= " +
                 std::to_string(id) + " THEN PERFORM pg_sleep(0.001); END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
             "CREATE TRIGGER " + table + "_slow BEFORE UPDATE ON " + table +
                 " FOR EACH ROW EXECUTE FUNCTION tw_parts_slow()"});
}

// A run whose differing rows fill several parts: they are written part by part while the walk
// goes on, and the caller is told what one write tells: the counts, the target, the log's lines
// (the refused rows in the order of their keys, then one outcome), the bad-record file and, for
// a relocation, the source rows that stay.
TEST_F(SynchronisationEdges, ARunWrittenInPartsTellsWhatOneWriteTells) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    constexpr int kTargetRows = 5000, kSourceRows = kTargetRows + 3;
    const std::vector<int> refused = {700, 2600, 4900, 5002};  // three updates in three parts, one insert
    const SideEngine lite{"lite", liteServer_.get()}, pgSide{"pg", pgServer_.get()},
        mariaSide{"maria", mariaServer_.get()};
    for (const PartsCase& c : {PartsCase{&pgSide, 3}, PartsCase{&pgSide, 4}, PartsCase{&mariaSide, 3},
                               PartsCase{&mariaSide, 4}, PartsCase{&pgSide, 3, true}, PartsCase{&pgSide, 4, true}}) {
        const SideEngine& target = *c.target;
        const std::int32_t task = c.task;
        SCOPED_TRACE(target.alias + ", task " + std::to_string(task) + (c.slowFirstPart ? ", slow first part" : ""));
        const Pair p{&lite, &target, fillRowsTable(*liteServer_, "tw_parts_s", kSourceRows),
                     fillRowsTable(*target.server, "tw_parts_t", kTargetRows)};
        // The first part: the first differing rows, nine of every ten ids.
        if (c.slowFirstPart) slowUpdatesUpTo(*target.server, p.targetTable, zelk::OverlappedUpdate::kPartRows * 10 / 9);
        std::string refusedIds;
        for (const int id : refused) refusedIds += (refusedIds.empty() ? "" : ", ") + std::to_string(id);
        runStatements(*liteServer_,
                      {"update " + p.sourceTable + " set name = 'refused' where id in (" + refusedIds + ")"});
        runStatements(*target.server, {"update " + p.targetTable + " set name = 'old' where id % 10 <> 0",
                                       "alter table " + p.targetTable + " add constraint " + p.targetTable +
                                           "_c check (name is null or name <> 'refused')"});
        const Rows sourceBefore = sourceNow(p), targetBefore = targetNow(p);
        Rows expected;
        for (const auto& row : transferred(sourceBefore, targetBefore, task))
            if (std::find(refused.begin(), refused.end(), idOf(row)) == refused.end()) expected.push_back(row);
        for (const int id : {700, 2600, 4900}) expected.push_back(targetBefore[static_cast<std::size_t>(id - 1)]);
        std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return idOf(a) < idOf(b); });
        const int differing = kTargetRows - kTargetRows / 10 + 3;

        const std::string folder = tarnwick::testing::makeTempFolder("parts");
        ASSERT_TRUE(engine_->OpenLogFile(folder + "/run.log"));
        ASSERT_TRUE(engine_->SetLogFields("id"));
        ASSERT_TRUE(engine_->OpenBadRecordFile(folder + "/bad.xml", "id"));
        transfersStarted = 0;
        VumoAdvise(countStarts);
        std::int32_t taskType = task, updated = -1, inserted = -1, deleted = -1;
        const auto error = raisedError([&] {
            if (task == zelk::kTaskRelocate)
                engine_->RelocateData(p.sourceText(), p.targetText(), updated, inserted, deleted);
            else
                engine_->TransferData(p.sourceText(), p.targetText(), taskType, updated, inserted, deleted);
        });
        VumoUnadvise(countStarts);
        engine_->CloseBadRecordFile();
        engine_->CloseLogFile();
        ASSERT_FALSE(error) << error->description();

        if (c.slowFirstPart)
            EXPECT_EQ(transfersStarted.load(), 2) << "the rows after the first part went as one";
        else
            EXPECT_GE(transfersStarted.load(), 2) << "the update went in parts";
        EXPECT_EQ(updated, differing - 3);
        EXPECT_EQ(inserted, 2);
        EXPECT_EQ(targetNow(p), expected);

        std::vector<std::string> lines = fileLines(folder + "/run.log");
        std::vector<std::string> expectedLines = {
            "***Update Failure: 700 -- ",    "***Update Failure: 2600 -- ",
            "***Update Failure: 4900 -- ",   std::to_string(differing - 3) + " rows updated successfully.",
            "3 rows failed to be updated.",  "***Insert Failure: 5002 -- ",
            "2 rows inserted successfully.", "1 rows failed to be inserted."};
        if (task == zelk::kTaskRelocate) {
            expectedLines.push_back("delete from [lite]." + p.sourceTable);
            expectedLines.push_back(std::to_string(kSourceRows - 4) + " rows deleted from [lite]." + p.sourceTable);
        }
        ASSERT_EQ(lines.size(), expectedLines.size()) << ::testing::PrintToString(lines);
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].substr(0, expectedLines[i].size()), expectedLines[i]);

        auto bad = ado::Recordset::create();
        bad->openFile(folder + "/bad.xml");
        std::vector<int> named;
        for (; !bad->eof(); bad->moveNext()) named.push_back(bad->fields()["id"].value().toInt32());
        EXPECT_EQ(named, refused);

        if (task == zelk::kTaskRelocate) {
            EXPECT_EQ(deleted, kSourceRows - 4);
            std::vector<int> kept;
            for (const auto& row : sourceNow(p)) kept.push_back(static_cast<int>(idOf(row)));
            EXPECT_EQ(kept, refused);
        } else {
            EXPECT_EQ(deleted, 0);
            EXPECT_EQ(sourceNow(p), sourceBefore);
        }
    }
}

}  // namespace

namespace {

// A progress box that stops the spare server when a line holding the trigger is written.
class StoppingTextBox : public TextBox {
public:
    explicit StoppingTextBox(std::string trigger) : trigger_(std::move(trigger)) {}
    void insertAtEnd(const std::string& text) override {
        TextBox::insertAtEnd(text);
        if (!stopped_ && text.find(trigger_) != std::string::npos) stopped_ = tarnwick::testing::stopSparePostgres();
    }
    bool stopped() const { return stopped_; }

private:
    std::string trigger_;
    bool stopped_ = false;
};

struct SpareServerRestart {
    ~SpareServerRestart() { tarnwick::testing::startSparePostgres(); }
};

// The target's server stops between the relocation's update and its inserts: the run fails,
// and every source row is still in the source or written, equal, in the target.
TEST_F(SynchronisationLive, AServerStoppedMidRunLeavesBothSidesConsistentAndFails) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    engine_->AddDbAlias("spare", "", spare.name, spare.user, spare.password);
    otherServers_.push_back(zelk::test_support::openConnection(spare));
    const SideEngine lite{"lite", liteServer_.get()}, spareSide{"spare", otherServers_.back().get()};
    const Pair p = makePair(lite, spareSide);
    const Rows sourceBefore = sourceNow(p);

    const auto box = std::make_shared<StoppingTextBox>("updated");
    automation::Variant attached(box);
    engine_->AttachProgressTextbox(attached);
    const SpareServerRestart restart;
    std::int32_t updated = -1, inserted = -1, deleted = -1;
    const auto error =
        raisedError([&] { engine_->RelocateData(p.sourceText(), p.targetText(), updated, inserted, deleted); });
    ASSERT_TRUE(box->stopped()) << box->text();
    EXPECT_TRUE(error) << "the run reports its failure";
    ASSERT_TRUE(tarnwick::testing::startSparePostgres());

    const auto after = zelk::test_support::openConnection(spare);
    const Rows targetAfter = comparableRows(*after, p.targetTable);
    const Rows sourceAfter = sourceNow(p);
    std::map<long, std::vector<std::optional<std::string>>> inTarget;
    for (const auto& row : targetAfter) inTarget[idOf(row)] = row;
    for (const auto& row : sourceBefore) {
        const bool kept = std::find(sourceAfter.begin(), sourceAfter.end(), row) != sourceAfter.end();
        const auto found = inTarget.find(idOf(row));
        EXPECT_TRUE(kept || (found != inTarget.end() && found->second == row)) << "row " << idOf(row) << " lost";
    }
}

}  // namespace

namespace {

// A progress box that calls back each time a line is written.
class WatchingTextBox : public TextBox {
public:
    explicit WatchingTextBox(std::function<void()> onLine) : onLine_(std::move(onLine)) {}
    void insertAtEnd(const std::string& text) override {
        TextBox::insertAtEnd(text);
        onLine_();
    }

private:
    std::function<void()> onLine_;
};

constexpr const char* kClassTablesQuery =
    "select name from sqlite_master where type = 'table' and (name like 'Source%' or name like 'Target%' or "
    "name like 'SUCCESS%')";

// Two runs, as two engines on one application database make them: each names its
// classification tables for itself and drops them at its end.
TEST_F(SynchronisationLive, TwoRunsShareNoTableName) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const SideEngine lite{"lite", liteServer_.get()}, pgSide{"pg", pgServer_.get()},
        mariaSide{"maria", mariaServer_.get()};
    std::vector<std::set<std::string>> names;
    for (const SideEngine& target : {pgSide, mariaSide}) {
        const Pair p = makePair(lite, target);
        const Rows expected = transferred(sourceNow(p), targetNow(p), zelk::kTaskRelocate);
        std::set<std::string> seen;
        const auto box = std::make_shared<WatchingTextBox>([&] {
            for (const auto& row : appDbRows(kClassTablesQuery)) seen.insert(*row[0]);
        });
        automation::Variant attached(box);
        engine_->AttachProgressTextbox(attached);
        std::int32_t updated = -1, inserted = -1, deleted = -1;
        engine_->RelocateData(p.sourceText(), p.targetText(), updated, inserted, deleted);
        EXPECT_EQ(targetNow(p), expected);
        EXPECT_FALSE(seen.empty());
        names.push_back(seen);
    }
    std::vector<std::string> shared;
    std::set_intersection(names[0].begin(), names[0].end(), names[1].begin(), names[1].end(),
                          std::back_inserter(shared));
    EXPECT_TRUE(shared.empty()) << shared.front();
    EXPECT_TRUE(appDbRows(kClassTablesQuery).empty()) << "each run drops its own tables";
}

}  // namespace

namespace {

// The caller's cancellation, asked for by the native library's first progress report of a
// transfer: the transfer itself is what runs when Cancel comes.
std::shared_ptr<ado::Cancellation> cancelledAtFirstReport;

std::int32_t cancelAtFirstReport(std::int32_t, std::int32_t phase) {
    if (phase == 2 && cancelledAtFirstReport) cancelledAtFirstReport->cancel();
    return 0;
}

struct ProgressAdvice {
    ProgressAdvice() { VumoAdvise(cancelAtFirstReport); }
    ~ProgressAdvice() { VumoUnadvise(cancelAtFirstReport); }
};

// A transfer of 6,000 rows from PostgreSQL to MariaDB, cancelled once its first row sets are
// written, into an empty target (the rows go straight) and into one with rows (they go after
// the classification): the run ends as cancelled, the target holds what was committed before,
// and no line tells of rows inserted.
TEST_F(SynchronisationLive, ACancelledTransferStopsBetweenRowSetsAndEndsCancelled) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    constexpr int kRows = 6000;
    const SideEngine pgSide{"pg", pgServer_.get()}, mariaSide{"maria", mariaServer_.get()};
    const ProgressAdvice advice;
    for (const int targetRows : {0, 20}) {
        SCOPED_TRACE("target rows " + std::to_string(targetRows));
        const Pair p{&pgSide, &mariaSide, fillRowsTable(*pgServer_, "tw_cancel_s", kRows),
                     fillRowsTable(*mariaServer_, "tw_cancel_t", targetRows)};
        const std::size_t linesBefore = progressLines().size();
        cancelledAtFirstReport = std::make_shared<ado::Cancellation>();
        std::optional<automation::EngineError> error;
        {
            const ado::CancellationScope scope(cancelledAtFirstReport);
            std::int32_t updated = -1, inserted = -1, deleted = -1;
            error = raisedError([&] {
                std::int32_t task = zelk::kTaskInsert;
                engine_->TransferData(p.sourceText(), p.targetText(), task, updated, inserted, deleted);
            });
        }
        EXPECT_TRUE(error) << "the run reports that it did not finish";
        EXPECT_TRUE(cancelledAtFirstReport->stoppedStatement()) << "the cancellation stopped it";
        cancelledAtFirstReport.reset();
        const std::size_t inTarget = targetNow(p).size();
        EXPECT_GT(inTarget, static_cast<std::size_t>(targetRows));
        EXPECT_LT(inTarget, static_cast<std::size_t>(kRows / 2)) << "it stopped part-way";
        const std::vector<std::string> lines = progressLines();
        for (std::size_t i = linesBefore; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].find("inserted successfully"), std::string::npos) << lines[i];
    }
}

// Rows that differ only in a fraction of a second differ: the comparison lists them and the
// transfer writes them (and the rows it inserts), fraction and all; rows alike to the microsecond (and rows of whole
// seconds) are alike, on every pair of engines.
TEST_F(SynchronisationLive, FractionsOfASecondMakeRowsDifferAndAreWritten) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    struct Row {
        int id;
        const char* source;
        const char* target;
    };
    const Row rows[] = {
        {1, "2024-02-29 10:00:00.25", "2024-02-29 10:00:00.25"},   // alike with a fraction
        {2, "2024-02-29 10:00:00.25", "2024-02-29 10:00:00.75"},   // only the fraction differs
        {3, "2024-02-29 10:00:00.125", "2024-02-29 10:00:00"},     // a fraction against none
        {4, "2024-02-29 10:00:00", "2024-02-29 10:00:00"},         // whole seconds alike
        {5, "2024-02-29 11:00:00", "2024-02-29 11:00:01"},         // whole seconds differing
        {6, "2024-02-29 12:00:00.000001", "2024-02-29 12:00:00"},  // a microsecond
        {7, "2024-02-29 13:00:00.123456", nullptr},                // inserted
    };
    constexpr int kDiffering = 4;
    const auto columnType = [](const SideEngine& side) {
        return side.alias == "pg" ? "timestamp(6)" : side.alias == "maria" ? "datetime(6)" : "timestamp";
    };
    const auto makeTable = [&](const SideEngine& side, const std::string& stem, bool source) {
        const std::string table = zelk::test_support::uniqueName(stem);
        std::vector<std::string> values;
        for (const Row& row : rows)
            if (source || row.target)
                values.push_back(std::to_string(row.id) + ", '" + (source ? row.source : row.target) + "'");
        createTable(*side.server, "", table, std::string("id integer primary key, at ") + columnType(side), values);
        return table;
    };
    // The values as the data-access layer reads them, to the microsecond.
    const auto stamps = [](const SideEngine& side, const std::string& table) {
        std::vector<std::string> texts;
        for (auto read = side.server->execute("select at from " + table + " order by id"); !read->eof();
             read->moveNext())
            texts.push_back(automation::preciseDateTimeText(read->fields()[0].value().toDate()));
        return texts;
    };
    for (const auto& [source, target] : enginePairs()) {
        SCOPED_TRACE(source.alias + " -> " + target.alias);
        const std::string sourceTable = makeTable(source, "tw_frac_s", true);
        const std::string targetTable = makeTable(target, "tw_frac_t", false);
        const std::string sourceText = "[" + source.alias + "]." + sourceTable + "(*id, at)";
        const std::string targetText = "[" + target.alias + "]." + targetTable + "(*id, at)";
        const std::vector<std::string> sourceStamps = stamps(source, sourceTable);
        ASSERT_EQ(sourceStamps[5], "2024-02-29 12:00:00.000001") << "the source keeps the microsecond";

        const auto compared = engine_->CompareData(sourceText, targetText);
        ASSERT_EQ(compared->count(), 4u);
        EXPECT_EQ(compared->item(3).object<ado::Recordset>()->recordCount(), kDiffering);

        std::int32_t task = zelk::kTaskInsert | zelk::kTaskUpdate, updated = -1, inserted = -1, deleted = -1;
        engine_->TransferData(sourceText, targetText, task, updated, inserted, deleted);
        EXPECT_EQ(updated, kDiffering);
        EXPECT_EQ(inserted, 1);
        EXPECT_EQ(stamps(target, targetTable), sourceStamps);

        const auto after = engine_->CompareData(sourceText, targetText);
        ASSERT_EQ(after->count(), 1u);
        EXPECT_EQ(after->item(1).toString(), "No difference found.");
    }
}

}  // namespace
