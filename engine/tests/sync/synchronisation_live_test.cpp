// Comparison, deletion, transfer and relocation end to end on SQLite (a file alias and the
// SQLite data source), PostgreSQL and MariaDB: each pair of tables holds new, changed, equal
// and target-only rows (with Nulls, quotes and non-ASCII text); after every run the target is
// compared row by row with the table expected, and every source row is accounted for.

#include "synchronisation_live_fixture.h"

#include "ado/cancellation.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/collection.h"
#include "automation/vb_date.h"
#include "facade/tarnwick.h"
#include "vumo/vumo.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace {

using namespace zelk::test_support;

// The rows of a pair of tables sorted by what their keys tell. `equal`, `differing` and
// `sourceOnly` hold the source's version of a row, `targetOnly` the target's, so a caller that
// needs the target's values of a differing row has to look them up by id.
struct Classified {
    Rows equal, differing, sourceOnly, targetOnly;
};

// Matches the sides by id through a map of the target: each source row consumes the target row it
// meets, and what is left in the map at the end is the target's own. The ids must be unique on
// each side: a second source row with the same id would find its partner gone and count as
// source-only.
Classified classify(const Rows& source, const Rows& target) {
    // The map points into `target` instead of copying the rows, so it may not outlive that
    // argument.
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
    // The map yields its rows by ascending id, whatever order the target had.
    for (const auto& [id, row] : targetById) c.targetOnly.push_back(*row);
    return c;
}

// The target a deletion with the task must leave.
Rows cleared(const Rows& source, const Rows& target, std::int32_t task) {
    // Collects the ids to be removed first and filters the target once at the end, so the parts of
    // a combined task need no order among themselves.
    const Classified c = classify(source, target);
    std::map<long, bool> gone;
    // Rows found only in the target have a bit of their own, which combines freely with the choice
    // made below for the common rows.
    if ((task & zelk::kClearTargetExtra) != 0)
        for (const auto& row : c.targetOnly) gone[idOf(row)] = true;
    // `kClearCommon` serves both as the mask that cuts out the bits for common rows and as the
    // value that means equal and differing rows together. With neither bit set `rest` is 0 and no
    // common row goes.
    const std::int32_t rest = task & zelk::kClearCommon;
    if (rest == zelk::kClearLike || rest == zelk::kClearCommon)
        for (const auto& row : c.equal) gone[idOf(row)] = true;
    if (rest == zelk::kClearUnlike || rest == zelk::kClearCommon) {
        for (const auto& row : c.differing) gone[idOf(row)] = true;
    }
    // Filtering the target in place of rebuilding it from the classes keeps its row order, which
    // the tests rely on when they compare whole tables.
    Rows kept;
    for (const auto& row : target)
        if (!gone.contains(idOf(row))) kept.push_back(row);
    return kept;
}

TEST_F(SynchronisationLive, EveryTransferTaskLeavesTheExpectedTargetOnEveryEnginePair) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    for (const auto& [source, target] : enginePairs()) {
        // Task 1 inserts, 2 updates, 3 does both, and 4 also empties the source of what it moved.
        for (const std::int32_t task : {1, 2, 3, 4}) {
            SCOPED_TRACE(source.alias + " -> " + target.alias + ", task " + std::to_string(task));
            // Each task gets new tables, because the run before has changed its own. The pair
            // keeps pointers to `source` and `target`, which refer to elements of the list being
            // looped over and so stay valid for the whole body.
            const Pair p = makePair(source, target);
            // Both sides are read before the run: the expected target is computed from these rows,
            // and after a relocation the source can no longer supply them.
            const Rows sourceBefore = sourceNow(p), targetBefore = targetNow(p);
            const Classified c = classify(sourceBefore, targetBefore);
            // Checks the starting tables first, so that a pair without 20 new and 10 changed rows
            // is not mistaken for a wrong transfer.
            ASSERT_EQ(c.sourceOnly.size(), std::size_t(kSourceOnlyRows));
            ASSERT_EQ(c.differing.size(), std::size_t(kDifferingRows));
            // The counts start at -1, a value no run should report, so a count left unwritten
            // cannot pass for a true 0. The loop's `task` is const, hence the copy that is passed
            // on.
            std::int32_t taskType = task, updated = -1, inserted = -1, deleted = -1;
            // Relocation goes through its own method here; the tests with an empty target and with
            // the desktop pair reach it through `TransferData` with task 4.
            if (task == zelk::kTaskRelocate)
                engine_->RelocateData(p.sourceText(), p.targetText(), updated, inserted, deleted);
            else
                engine_->TransferData(p.sourceText(), p.targetText(), taskType, updated, inserted, deleted);

            EXPECT_EQ(targetNow(p), transferred(sourceBefore, targetBefore, task));
            // Task 4 counts as both, since it is neither 2 nor 1.
            const bool inserts = task != 2, updates = task != 1;
            EXPECT_EQ(inserted, inserts ? kSourceOnlyRows : 0);
            EXPECT_EQ(updated, updates ? kDifferingRows : 0);
            if (task == zelk::kTaskRelocate) {
                // 20 inserted, 10 updated and 10 that were equal already make up the 40 source
                // rows. The equal ones are written nowhere, yet they leave the source too, so 40
                // are deleted.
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

// With no target row to match, an update finds nothing to do, while tasks 3 and 4 turn into plain
// inserts of all 40 rows.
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
            // Holds for all three tasks: without a common key there is nothing to update, even
            // where updating is asked for.
            EXPECT_EQ(updated, 0);
            // Only task 4 empties the source, and only after its rows have been checked in the
            // target above.
            EXPECT_EQ(sourceNow(p), task == 4 ? Rows{} : sourceBefore);
        }
    }
}

TEST_F(SynchronisationLive, EveryDeletionTaskRemovesExactlyItsTargetRows) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    // The list is held in a variable because the pairs made below keep pointers to the engines
    // inside it.
    const auto pairs = enginePairs();
    // The bits 8, 16 and 32 alone and in all their sums: 48 = 16 + 32, 24 = 8 + 16, 40 = 8 + 32
    // and 56 = all three.
    const std::vector<std::int32_t> tasks = {8, 16, 32, 48, 24, 40, 56};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto& [source, target] = pairs[i];
        // The tasks go round the pairs, one each, instead of multiplying with them: pair 0 gets 8,
        // pair 6 gets 56 and pair 7 starts again with 8. At least seven pairs are needed for all
        // the tasks to run; three engines would give only six.
        const std::int32_t task = tasks[i % tasks.size()];
        SCOPED_TRACE(source.alias + " -> " + target.alias + ", task " + std::to_string(task));
        const Pair p = makePair(source, target);
        const Rows sourceBefore = sourceNow(p), targetBefore = targetNow(p);
        const Rows expected = cleared(sourceBefore, targetBefore, task);
        std::int32_t taskType = task;
        const std::int16_t deleted = engine_->ClearData(p.sourceText(), p.targetText(), taskType);
        EXPECT_EQ(targetNow(p), expected);
        // `ClearData` returns a 16-bit count, so the difference is narrowed to match. The target
        // starts with 25 rows: a task that removes the 20 common ones leaves 5 and must return 20.
        EXPECT_EQ(deleted, static_cast<std::int16_t>(targetBefore.size() - expected.size()));
        // A deletion reads the source only to classify the target's rows and may not touch it.
        EXPECT_EQ(sourceNow(p), sourceBefore);
    }
}

TEST_F(SynchronisationLive, TheComparisonListsEachClassOnEveryEnginePair) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    for (const auto& [source, target] : enginePairs()) {
        SCOPED_TRACE(source.alias + " -> " + target.alias);
        const Pair p = makePair(source, target);
        const auto result = engine_->CompareData(p.sourceText(), p.targetText());
        // The full result has four items, counted from 1: keys only in the source, keys only in
        // the target, then the differing rows as the source has them and as the target has them.
        ASSERT_EQ(result->count(), 4u);
        const auto rowsOf = [&](std::size_t item) {
            return result->item(item).object<ado::Recordset>()->recordCount();
        };
        EXPECT_EQ(rowsOf(1), kSourceOnlyRows);
        EXPECT_EQ(rowsOf(2), kTargetOnlyRows);
        EXPECT_EQ(rowsOf(3), kDifferingRows);
        EXPECT_EQ(rowsOf(4), kDifferingRows);
        // The key and the three other columns named in the side's text: id, name, amount and day.
        EXPECT_EQ(result->item(3).object<ado::Recordset>()->fields().count(), 4u);
    }
}

// Thousands of rows, so that the classification writes its tables in many batches and more
// than one transaction: every difference comes back, in key order, with the values of its side,
// from the SQLite data source, PostgreSQL and MariaDB.
TEST_F(SynchronisationLive, TheComparisonReturnsEveryDifferenceInKeyOrder) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    // The target stops at id 11990, which leaves ids 11991 to 12000, ten rows, to the source
    // alone.
    constexpr int kRows = 12000, kCommon = 11990;
    const std::vector<SideEngine> all = engines();
    // Looks a side up by its alias, which must be in the list, and returns a copy.
    const auto side = [&](const std::string& alias) {
        return *std::find_if(all.begin(), all.end(), [&](const SideEngine& e) { return e.alias == alias; });
    };
    for (const auto& [sourceAlias, targetAlias] :
         std::vector<std::pair<std::string, std::string>>{{"sqlite", "pg"}, {"maria", "sqlite"}, {"pg", "lite"}}) {
        SCOPED_TRACE(sourceAlias + " -> " + targetAlias);
        // These copies have to live as long as `p`, which stores their addresses.
        const SideEngine source = side(sourceAlias), target = side(targetAlias);
        const Pair p{&source, &target, fillRowsTable(*source.server, "tw_cmp_s", kRows),
                     fillRowsTable(*target.server, "tw_cmp_t", kCommon)};
        // Changes the 1712 ids up to 11984 that divide by 7. None of the three inserted ids does
        // (they leave 2, 3 and 4), so they stay apart from the changed rows.
        runStatements(*target.server, {"update " + p.targetTable + " set name = 'changed' where id % 7 = 0",
                                       "insert into " + p.targetTable +
                                           " values (20001, 'a', null, null), (20002, null, null, null), "
                                           "(20003, 'c', null, null)"});
        Rows sourceOnly, targetOnly{{"20001"}, {"20002"}, {"20003"}}, sourceUnlike, targetUnlike;
        // The expected lists are drawn from the source as it reads back, in its order, so the
        // equality checks below test the order of the result as well as its content.
        for (const auto& row : sourceNow(p)) {
            const long id = idOf(row);
            if (id > kCommon) sourceOnly.push_back({row[0]});
            // A multiple of 7 above 11990 is in no list of differing rows, as the target has no
            // row for it.
            if (id <= kCommon && id % 7 == 0) {
                sourceUnlike.push_back({row[0], row[1]});
                targetUnlike.push_back({row[0], "changed"});
            }
        }
        const auto result = engine_->CompareData(p.sourceText(), p.targetText());
        ASSERT_EQ(result->count(), 4u);
        // Cuts each row to its first `count` columns and brings the key to one spelling. `stol`
        // stops at the decimal point, so a key that an engine returns as 7.0 compares as 7.
        const auto columns = [&](std::size_t item, std::size_t count) {
            Rows rows = rowTexts(*result->item(item).object<ado::Recordset>());
            for (auto& row : rows) {
                row.resize(count);
                if (row[0]) row[0] = std::to_string(std::stol(*row[0]));  // 7 and 7.0 alike
            }
            return rows;
        };
        // The rows of one side alone are compared by key only; the differing ones also by name,
        // which shows that each list carries the values of its own side.
        EXPECT_EQ(columns(1, 1), sourceOnly);
        EXPECT_EQ(columns(2, 1), targetOnly);
        EXPECT_EQ(columns(3, 2), sourceUnlike);
        EXPECT_EQ(columns(4, 2), targetUnlike);
    }
}

TEST_F(SynchronisationLive, TheComparisonTellsWhatItFoundNoDifferenceIn) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const SideEngine lite{"lite", liteServer_.get()}, pgSide{"pg", pgServer_.get()};
    {
        // Two tables filled alike with 12 rows: the whole result shrinks to one item, and that
        // item is a text, not a recordset.
        const Pair p{&lite, &pgSide, fillRowsTable(*liteServer_, "tw_cmp_s", 12),
                     fillRowsTable(*pgServer_, "tw_cmp_t", 12)};
        const auto result = engine_->CompareData(p.sourceText(), p.targetText());
        ASSERT_EQ(result->count(), 1u);
        EXPECT_EQ(result->item(1).toString(), "No difference found.");
    }
    // The target now has ids 13 to 15 beyond the source's 12, and the common rows are equal.
    const Pair p{&lite, &pgSide, fillRowsTable(*liteServer_, "tw_cmp_s", 12),
                 fillRowsTable(*pgServer_, "tw_cmp_t", 15)};
    const auto result = engine_->CompareData(p.sourceText(), p.targetText());
    // A text stands in for each empty finding: one for the source's missing extra keys, and a
    // single one for both lists of differing rows, which makes three items instead of four.
    ASSERT_EQ(result->count(), 3u);
    EXPECT_EQ(result->item(1).toString(),
              "[lite]." + p.sourceTable + " does not have key values outside the common key value region.");
    EXPECT_EQ(result->item(2).object<ado::Recordset>()->recordCount(), 3);
    EXPECT_EQ(result->item(3).toString(), "No difference found in non-key values.");
}

// Both sides on desktop-database aliases: one statement per step, and the relocation's
// removal by the deletion with the roles swapped.
TEST_F(SynchronisationLive, ADesktopPairWritesByStatements) {
    // The second alias needs a file of its own, since two sides on one alias are refused.
    const std::string otherFile = freshSqliteFile();
    engine_->AddDbAlias("lite2", otherFile, "", "", "");
    // The connection is stored before its pointer is taken for `lite2`, so that the fixture keeps
    // it open while the side is in use.
    otherServers_.push_back(openSqliteFile(otherFile));
    const SideEngine lite{"lite", liteServer_.get()}, lite2{"lite2", otherServers_.back().get()};
    for (const std::int32_t task : {1, 2, 3, 4}) {
        SCOPED_TRACE("task " + std::to_string(task));
        const Pair p = makePair(lite, lite2);
        const Rows sourceBefore = sourceNow(p), targetBefore = targetNow(p);
        std::int32_t taskType = task, updated = -1, inserted = -1, deleted = -1;
        // Task 4 is passed here like the others, so the one call covers the relocation too.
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
    // The same alias in capitals: the refusal must not depend on how the alias is spelt in upper
    // or lower case.
    const std::string other = "[LITE]." + table + "(*id, name)";
    std::int32_t task = 3, updated = 0, inserted = 0, deleted = 0;
    const auto error = raisedError([&] { engine_->TransferData(text, other, task, updated, inserted, deleted); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), zelk::EngineErrorNumber(59));
    const auto compared = raisedError([&] { engine_->CompareData(text, other); });
    ASSERT_TRUE(compared);
    EXPECT_EQ(compared->number(), zelk::EngineErrorNumber(59));

    // A query source's copy, made in the application database, goes with the refused run.
    const std::string copies = "select count(*) from sqlite_master where name like 'TEMP\\_%' escape '\\'";
    // The underscore is escaped in the pattern because LIKE would otherwise take it for any one
    // character. Copies that are there already are allowed for by comparing before and after
    // instead of expecting none.
    const Rows before = appDbRows(copies);
    const std::string target = uniqueName("tw_same_app");
    runOnAppDb({"create table " + target + " (id integer, name varchar(60))"});
    // The query reads from `lite`, but its copy lies in the application database, where the target
    // is too. That puts both sides on one alias, and the refusal comes only after the copy was
    // made.
    const auto fromQuery = raisedError([&] {
        engine_->CompareData("select id, name from [lite]." + table,
                             "[zelk_default_dbalias]." + target + "(*id, name)");
    });
    ASSERT_TRUE(fromQuery);
    EXPECT_EQ(fromQuery->number(), zelk::EngineErrorNumber(59));
    EXPECT_EQ(appDbRows(copies), before);
    // This table was created by hand in the application database, so the test drops it itself.
    runOnAppDb({"drop table " + target});
}

}  // namespace

namespace {

// A progress box that stops the spare server when a line holding the trigger is written.
class StoppingTextBox : public TextBox {
public:
    // The stop happens inside the call that writes the line, so the engine's next step on that
    // server meets it stopped. This fixes the moment of the failure without any timing.
    explicit StoppingTextBox(std::string trigger) : trigger_(std::move(trigger)) {}
    void insertAtEnd(const std::string& text) override {
        TextBox::insertAtEnd(text);
        // `stopped_` takes the result of the attempt: a failed stop is tried again at the next
        // line with the trigger, a successful one is not repeated.
        if (!stopped_ && text.find(trigger_) != std::string::npos) stopped_ = tarnwick::testing::stopSparePostgres();
    }
    bool stopped() const { return stopped_; }

private:
    std::string trigger_;
    bool stopped_ = false;
};

// Starts the server in its destructor, so that it comes back for later tests even when an
// assertion leaves the test early.
struct SpareServerRestart {
    ~SpareServerRestart() { tarnwick::testing::startSparePostgres(); }
};

// The target's server stops between the relocation's update and its inserts: the run fails,
// and every source row is still in the source or written, equal, in the target.
TEST_F(SynchronisationLive, AServerStoppedMidRunLeavesBothSidesConsistentAndFails) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    engine_->AddDbAlias("spare", "", spare.name, spare.user, spare.password);
    otherServers_.push_back(openConnection(spare));
    const SideEngine lite{"lite", liteServer_.get()}, spareSide{"spare", otherServers_.back().get()};
    const Pair p = makePair(lite, spareSide);
    const Rows sourceBefore = sourceNow(p);

    // The line that reports the updated rows is the trigger, as it comes before the inserts begin.
    const auto box = std::make_shared<StoppingTextBox>("updated");
    automation::Variant attached(box);
    engine_->AttachProgressTextbox(attached);
    const SpareServerRestart restart;
    std::int32_t updated = -1, inserted = -1, deleted = -1;
    const auto error =
        raisedError([&] { engine_->RelocateData(p.sourceText(), p.targetText(), updated, inserted, deleted); });
    // If the stop never happened, the checks below would pass on an undisturbed run and prove
    // nothing, hence the assertion.
    ASSERT_TRUE(box->stopped()) << box->text();
    EXPECT_TRUE(error) << "the run reports its failure";
    ASSERT_TRUE(tarnwick::testing::startSparePostgres());

    // A new connection is needed: the one held by `spareSide` was opened before the server
    // stopped, so `targetNow` would read through a broken one.
    const auto after = openConnection(spare);
    const Rows targetAfter = comparableRows(*after, p.targetTable);
    const Rows sourceAfter = sourceNow(p);
    std::map<long, std::vector<std::optional<std::string>>> inTarget;
    for (const auto& row : targetAfter) inTarget[idOf(row)] = row;
    for (const auto& row : sourceBefore) {
        // A row may be in both places, as the source is only emptied after the writing, but never
        // in neither. A target row with the same id and older values does not count: id 12, named
        // 'changed' there, must still be in the source unless it was updated.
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
    // The line is stored first, so the callback finds it already in the box.
    void insertAtEnd(const std::string& text) override {
        TextBox::insertAtEnd(text);
        onLine_();
    }

private:
    std::function<void()> onLine_;
};

// Finds the classification tables by how their names begin, whatever each run appends to make them
// its own.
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
        // Computed before the run, because the relocation empties the source.
        const Rows expected = transferred(sourceNow(p), targetNow(p), zelk::kTaskRelocate);
        std::set<std::string> seen;
        // The tables exist only while the run lasts, so their names are gathered at each progress
        // line; a look afterwards would find none.
        const auto box = std::make_shared<WatchingTextBox>([&] {
            for (const auto& row : appDbRows(kClassTablesQuery)) seen.insert(*row[0]);
        });
        automation::Variant attached(box);
        engine_->AttachProgressTextbox(attached);
        std::int32_t updated = -1, inserted = -1, deleted = -1;
        engine_->RelocateData(p.sourceText(), p.targetText(), updated, inserted, deleted);
        EXPECT_EQ(targetNow(p), expected);
        // Guards the check on shared names: two empty sets would share nothing either.
        EXPECT_FALSE(seen.empty());
        names.push_back(seen);
    }
    std::vector<std::string> shared;
    // `set_intersection` needs both ranges sorted, which `std::set` provides.
    std::set_intersection(names[0].begin(), names[0].end(), names[1].begin(), names[1].end(),
                          std::back_inserter(shared));
    // The message is evaluated only when the expectation fails, that is when `shared` has a first
    // element.
    EXPECT_TRUE(shared.empty()) << shared.front();
    EXPECT_TRUE(appDbRows(kClassTablesQuery).empty()) << "each run drops its own tables";
}

}  // namespace

namespace {

// The caller's cancellation, asked for by the native library's first progress report of a
// transfer: the transfer itself is what runs when Cancel comes.
std::shared_ptr<ado::Cancellation> cancelledAtFirstReport;

// The library takes a plain function, which can capture nothing, so the cancellation reaches it
// through the variable above. That is null outside the runs, and the check lets reports pass then.
// The function returns 0 in any case: the stop is asked for through `cancel` alone.
std::int32_t cancelAtFirstReport(std::int32_t, std::int32_t phase) {
    if (phase == 2 && cancelledAtFirstReport) cancelledAtFirstReport->cancel();
    return 0;
}

// Ties the callback to a scope, so it is withdrawn on an early exit too and does not hear the
// transfers of later tests.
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
        // The progress lines of both passes pile up in one list; this marks where the lines of the
        // current run begin.
        const std::size_t linesBefore = progressLines().size();
        // A cancelled object cannot serve the next pass, so each pass makes its own before the run
        // starts.
        cancelledAtFirstReport = std::make_shared<ado::Cancellation>();
        std::optional<automation::EngineError> error;
        {
            // The scope ends with the block, so the reading of the target below is not under the
            // cancellation.
            const ado::CancellationScope scope(cancelledAtFirstReport);
            std::int32_t updated = -1, inserted = -1, deleted = -1;
            error = raisedError([&] {
                std::int32_t task = zelk::kTaskInsert;
                engine_->TransferData(p.sourceText(), p.targetText(), task, updated, inserted, deleted);
            });
        }
        EXPECT_TRUE(error) << "the run reports that it did not finish";
        // Tells a run ended by the cancellation from one that failed for some other reason.
        EXPECT_TRUE(cancelledAtFirstReport->stoppedStatement()) << "the cancellation stopped it";
        cancelledAtFirstReport.reset();
        const std::size_t inTarget = targetNow(p).size();
        // Some rows must have arrived beyond those the target began with, and fewer than 3000 in
        // all: the run was neither stopped before its first write nor carried to its end.
        EXPECT_GT(inTarget, static_cast<std::size_t>(targetRows));
        EXPECT_LT(inTarget, static_cast<std::size_t>(kRows / 2)) << "it stopped part-way";
        const std::vector<std::string> lines = progressLines();
        for (std::size_t i = linesBefore; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].find("inserted successfully"), std::string::npos) << lines[i];
    }
}

// Cancel while the sides are counted, the source on a worker beside the target: the source's
// count is interrupted on its server too, and the run ends cancelled at once, long before the
// count of the slow source would have ended (20 s).
TEST_F(SynchronisationLive, CancelWhileTheSidesAreCountedStopsTheCount) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const SideEngine pgSide{"pg", pgServer_.get()}, mariaSide{"maria", mariaServer_.get()};
    const std::string rows = fillRowsTable(*pgServer_, "tw_slowcount", 400);
    const std::string view = uniqueName("tw_slowcount_v");
    // The view sleeps 0.05 s for each of the 400 rows, which makes a count take about 20 s. The
    // condition is true for each row, so none is dropped.
    runStatements(*pgServer_,
                  {"create view " + view + " as select * from " + rows + " where pg_sleep(0.05) is not null"});
    const Pair p{&pgSide, &mariaSide, view, fillRowsTable(*mariaServer_, "tw_slowcount_t", 20)};
    const auto cancellation = std::make_shared<ado::Cancellation>();
    using Clock = std::chrono::steady_clock;
    // Atomic because both threads use it while running. `cancelledAt` needs no such care: the
    // thread writes it and the test reads it only after `join`.
    std::atomic<bool> ended{false};
    std::optional<Clock::time_point> cancelledAt;
    // Cancel once the server runs the source's count.
    std::thread user([&] {
        // The watcher has its own connection, since the others are busy with the run it watches.
        const auto observer = openConnection(pg);
        while (!ended) {
            // The watcher's own backend is left out, because the text of this very query contains
            // the pattern it looks for and would count itself.
            const Rows counting = rowTexts(*observer->execute(
                "select count(*) from pg_stat_activity where state = 'active' and pid <> pg_backend_pid() and "
                "query like '%AS sCount%'"));
            if (counting == Rows{{"1"}}) {
                // The time is taken before the call, so the time spent in `cancel` itself counts
                // towards the limit.
                cancelledAt = Clock::now();
                cancellation->cancel();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::optional<automation::EngineError> error;
    {
        const ado::CancellationScope scope(cancellation);
        std::int32_t task = zelk::kTaskInsert | zelk::kTaskUpdate, updated = -1, inserted = -1, deleted = -1;
        error = raisedError(
            [&] { engine_->TransferData(p.sourceText(), p.targetText(), task, updated, inserted, deleted); });
    }
    // Taken before the join, which may add one more round of the watcher's wait.
    const Clock::time_point endedAt = Clock::now();
    // Lets the watcher end if it never saw the count; without this the join would wait for ever.
    ended = true;
    user.join();
    // PostgreSQL refuses a plain drop of a table that a view depends on, so the view goes first.
    runStatements(*pgServer_, {"drop view " + view});
    // The assertion waits until after the join: leaving the test with the thread still joinable
    // would end the whole program.
    ASSERT_TRUE(cancelledAt) << "the source was counted";
    EXPECT_TRUE(error) << "the run reports that it did not finish";
    EXPECT_TRUE(cancellation->stoppedStatement()) << "the cancellation stopped it";
    EXPECT_LT(endedAt - *cancelledAt, std::chrono::seconds(10)) << "the count was stopped, not waited for";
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
    // Ids 1 and 4 are alike, ids 2, 3, 5 and 6 differ, and id 7 has no target value, so it is
    // missing there.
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
    // PostgreSQL and MariaDB get six decimals by name; a MariaDB `datetime` without them keeps
    // whole seconds only.
    const auto columnType = [](const SideEngine& side) {
        return side.alias == "pg" ? "timestamp(6)" : side.alias == "maria" ? "datetime(6)" : "timestamp";
    };
    const auto makeTable = [&](const SideEngine& side, const std::string& stem, bool source) {
        const std::string table = uniqueName(stem);
        std::vector<std::string> values;
        // The row without a target value is skipped when the target is filled, which also keeps
        // the null pointer out of the text built below.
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
        // The expected stamps are the source's as read back, not the literals above, so the
        // spelling of a fraction, .25 or .250000, plays no part.
        const std::vector<std::string> sourceStamps = stamps(source, sourceTable);
        // Index 5 is id 6. Had the source lost the microsecond, that row would look equal and the
        // count of four would fail for a reason outside the comparison.
        ASSERT_EQ(sourceStamps[5], "2024-02-29 12:00:00.000001") << "the source keeps the microsecond";

        const auto compared = engine_->CompareData(sourceText, targetText);
        ASSERT_EQ(compared->count(), 4u);
        // The target has no key of its own here, yet the differing rows are still item 3: the
        // items before them keep their places.
        EXPECT_EQ(compared->item(3).object<ado::Recordset>()->recordCount(), kDiffering);

        std::int32_t task = zelk::kTaskInsert | zelk::kTaskUpdate, updated = -1, inserted = -1, deleted = -1;
        engine_->TransferData(sourceText, targetText, task, updated, inserted, deleted);
        EXPECT_EQ(updated, kDiffering);
        EXPECT_EQ(inserted, 1);
        // Covers all seven rows, the untouched, the updated and the inserted one.
        EXPECT_EQ(stamps(target, targetTable), sourceStamps);

        // A second comparison must find nothing left, so what was written also counts as equal to
        // its source across the two engines.
        const auto after = engine_->CompareData(sourceText, targetText);
        ASSERT_EQ(after->count(), 1u);
        EXPECT_EQ(after->item(1).toString(), "No difference found.");
    }
}

}  // namespace
