// The native transfer step of the synchronisation, end to end on the test services: rows
// moved SQLite -> PostgreSQL -> MariaDB -> SQLite and compared value by value, key-driven
// inserts, updates and deletes, removals in each engine's own SQL, rows the target refuses,
// a file source read through the application database, and failures told as the step's own.

#include "sync_test_support.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "facade/tarnwick.h"
#include "sync/native_transfer.h"
#include "sync/sync_definition.h"
#include "sync/sync_statements.h"
#include "sync/sync_templates.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

namespace {

namespace statements = zelk::sync_statements;
using zelk::ExpandTemplate;
using zelk::NativeTransferStatements;
using zelk::TransferCounts;
using zelk::test_support::Rows;
using zelk::test_support::runStatements;
using zelk::test_support::SideEngine;
using zelk::test_support::SyncFixture;

// The tests make tables through the side servers, describe a source and a target with pairOf, let
// NativeTransfer run one step made of expanded statement templates, then read the tables back
// through the servers. The engine under test thus never vouches for its own result. The same
// engine_ is handed to the transfer for all three of its engine arguments. Progress lines pile up
// over a test, so a test that looks at one step notes the line count before it and compares what
// follows.
class NativeTransferTest : public SyncFixture {
protected:
    // Both sides get the same column list with id marked as the key, so columns match one to one.
    // The filter is set after the parse, since ParseTableInfo gets the two table texts alone; it
    // names source columns through s, as in "s.id > 3".
    static zelk::ParsedSyncPair pairOf(const std::string& source, const std::string& target,
                                       const std::string& sourceFilter = {}) {
        zelk::ParsedSyncPair pair;
        zelk::ParseTableInfo(source + "(*id, name, amount, day)", target + "(*id, name, amount, day)", pair);
        pair.sourceFilter = sourceFilter;
        return pair;
    }

    // The plain insert step of a transfer into an empty table, with the removal of a
    // relocation when asked.
    TransferCounts insertAll(const zelk::ParsedSyncPair& pair, bool relocate, std::int64_t failedBefore = 0) {
        zelk::NativeTransfer transfer(*engine_, *engine_, *engine_);
        // The two empty texts at the end are the removal and the key list. Without a key list the
        // rows come from the read statement alone; without a removal the source is left as it is.
        NativeTransferStatements step{"Insert", ExpandTemplate(statements::kReadSourceRows, pair),
                                      ExpandTemplate(statements::kInsertTargetRow, pair), "", ""};
        // The removal is written in the dialect of the source, which the transfer finds from the
        // table name, so the transfer has to exist before the step is complete.
        if (relocate)
            step.removal = ExpandTemplate(statements::RemoveSourceRows(transfer.SourceDialect(pair.sourceTable)), pair);
        TransferCounts counts{0, failedBefore};
        transfer.Run(step, pair.sourceTable, pair.targetTable, counts);
        return counts;
    }

    // The non-empty progress lines written after the first count of them.
    std::vector<std::string> linesAfter(std::size_t count) const {
        std::vector<std::string> lines;
        for (const std::string& line : progressLines())
            if (!line.empty()) lines.push_back(line);
        // The empty lines are dropped before this, so count is in non-empty lines, as lineCount
        // gives it. The min keeps the erase within the list when fewer lines exist than were asked
        // to be passed over.
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(count, lines.size())));
        return lines;
    }

    // Passing over no lines leaves them all, so this uses the same filter as linesAfter and its
    // result can be handed back to it as a starting point.
    std::size_t lineCount() const { return linesAfter(0).size(); }

    // The engine finds the side through the alias in brackets, while statements sent straight to a
    // side's server use the bare table name.
    static std::string qualified(const SideEngine& side, const std::string& table) {
        return "[" + side.alias + "]." + table;
    }
};

TEST_F(NativeTransferTest, RowsTravelSqlitePostgresMariaDbSqliteUnchanged) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    // The road begins and ends in SQLite, but under two aliases with a server each, so four sides
    // make three transfers.
    const std::vector<SideEngine> road = {{"lite", liteServer_.get()},
                                          {"pg", pgServer_.get()},
                                          {"maria", mariaServer_.get()},
                                          {"sqlite", sqliteServer_.get()}};
    std::string from = fillRowsTable(*road[0].server, "tw_road0", 1200);
    // Taken once, from the first table. Each later table is compared with these rows and not with
    // the table before it, so a value that changes on any step fails at that step.
    const Rows expected = comparableRows(*road[0].server, from);
    ASSERT_EQ(expected.size(), 1200u);
    std::vector<std::string> expectedLines;
    for (std::size_t step = 1; step < road.size(); ++step) {
        SCOPED_TRACE(road[step].alias);
        const std::string to = emptyRowsTable(*road[step].server, "tw_road" + std::to_string(step));
        const auto counts = insertAll(pairOf(qualified(road[step - 1], from), qualified(road[step], to)), false);
        EXPECT_EQ(counts.ok, 1200);
        EXPECT_EQ(counts.bad, 0);
        EXPECT_EQ(comparableRows(*road[step].server, to), expected);
        expectedLines.push_back("Insert " + qualified(road[step], to));
        expectedLines.push_back("1200 rows inserted successfully.");
        // The bare name moves on together with step: the next round qualifies it with road[step -
        // 1], the side just filled.
        from = to;
    }
    // Two lines for each of the three transfers, six in all. Comparing the whole log also shows
    // that no line about failed or removed rows was written.
    EXPECT_EQ(linesAfter(0), expectedLines);
}

TEST_F(NativeTransferTest, ARelocationRemovesTheMovedRowsInTheSourcesOwnSql) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    const auto sides = engines();
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const SideEngine& source = sides[i];
        // The remainder closes the ring: the last side has the first one as its target, so each
        // engine is a source once and a target once.
        const SideEngine& target = sides[(i + 1) % sides.size()];
        SCOPED_TRACE(source.alias + " -> " + target.alias);
        const std::string from = fillRowsTable(*source.server, "tw_reloc_s", 30);
        const std::string to = emptyRowsTable(*target.server, "tw_reloc_t");
        const Rows all = comparableRows(*source.server, from);
        // The read and the removal are both expanded from this pair, so one filter decides which
        // rows are copied and which are deleted.
        const auto pair = pairOf(qualified(source, from), qualified(target, to), "s.id > 3 and s.name is not null");
        const std::size_t before = lineCount();
        const auto counts = insertAll(pair, true);

        Rows moved, kept;
        // The filter worked out again in C++: id 3 is kept, id 4 is moved if it has a name, and a
        // Null name keeps its row whatever the id. Both lists stay in the order of all, which the
        // comparisons below rely on.
        for (const auto& row : all) (std::stoi(*row[0]) > 3 && row[1] ? moved : kept).push_back(row);
        EXPECT_EQ(counts.ok, static_cast<std::int64_t>(moved.size()));
        EXPECT_EQ(comparableRows(*target.server, to), moved);
        EXPECT_EQ(comparableRows(*source.server, from), kept);
        EXPECT_EQ(linesAfter(before),
                  (std::vector<std::string>{"Insert " + pair.targetTable,
                                            std::to_string(moved.size()) + " rows inserted successfully.",
                                            std::to_string(moved.size()) + " rows removed from " + pair.sourceTable}));
    }
}

TEST_F(NativeTransferTest, RowsTheTargetRefusesAreCountedAndKeepTheSource) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    for (const SideEngine& target : {SideEngine{"pg", pgServer_.get()}, SideEngine{"maria", mariaServer_.get()}}) {
        SCOPED_TRACE(target.alias);
        const std::string from = fillRowsTable(*liteServer_, "tw_refused_s", 120);
        const std::string to = emptyRowsTable(*target.server, "tw_refused_t");
        // Three ids that the source holds too, so their inserts clash with the rows already here:
        // 120 - 3 = 117 go in.
        runStatements(*target.server, {"insert into " + to + " (id) values (7), (70), (119)"});
        const auto pair = pairOf("[lite]." + from, qualified(target, to));
        const std::size_t before = lineCount();
        const auto counts = insertAll(pair, true);
        EXPECT_EQ(counts.ok, 117);
        EXPECT_EQ(counts.bad, 3);
        // One refused row is enough to hold back the whole removal: the 117 rows that did arrive
        // stay in the source as well, since the removal statement would not tell them from the
        // three refused.
        EXPECT_EQ(linesAfter(before),
                  (std::vector<std::string>{"Insert " + pair.targetTable, "117 rows inserted successfully.",
                                            "3 rows failed to be inserted.",
                                            "Failed to remove rows from " + pair.sourceTable}));
        EXPECT_EQ(comparableRows(*liteServer_, from).size(), 120u);
        EXPECT_EQ(sourceRows(*target.server, "select count(*) from " + to), (Rows{{"120"}}));
    }
}

TEST_F(NativeTransferTest, KeyListsOfTheApplicationDatabaseDriveInsertsUpdatesAndDeletes) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    // The key tables made below have fixed names, and creating one that was left over would fail.
    dropClassTables();
    const std::string from = fillRowsTable(*pgServer_, "tw_keyed_s", 40);
    const std::string to = fillRowsTable(*mariaServer_, "tw_keyed_t", 20);
    // Every target row gets values that mark it as untouched, so the final comparison shows
    // exactly which rows the update step reached.
    runStatements(*mariaServer_, {"update " + to + " set name = 'stale', amount = 1, day = '2001-01-01'"});
    const auto pair = pairOf("[pg]." + from, "[maria]." + to);
    // The lists alone decide what each step does. Ids 1 and 19 exist in the source too, yet being
    // listed as target-only keys is enough to have them deleted.
    runOnAppDb({"create table SourceExtraKey(id integer)", "insert into SourceExtraKey values (21), (25), (40)",
                "create table SourceLikeKey(id integer)", "insert into SourceLikeKey values (2), (3), (20)",
                "create table TargetExtraKey(id integer)", "insert into TargetExtraKey values (1), (19)"});
    zelk::NativeTransfer transfer(*engine_, *engine_, *engine_);

    TransferCounts counts;
    // The read takes a key here and the last text supplies the keys, so 3 of the 40 source rows
    // are inserted: 21, 25 and 40.
    transfer.Run(
        {"Insert", ExpandTemplate(statements::kReadSourceRowByKey, pair),
         ExpandTemplate(statements::kInsertTargetRow, pair), "", ExpandTemplate(statements::kSourceExtraKeyList, pair)},
        pair.sourceTable, pair.targetTable, counts);
    EXPECT_EQ(counts.ok, 3);

    // The update step after an insert step that failed rows: nothing is removed.
    counts.bad = 2;
    // The incoming bad count is read as the failures of the step before and blocks the removal.
    // Run then replaces both counts with its own: ok is 3 and not 6, bad is 0 and not 2.
    transfer.Run({"Update", ExpandTemplate(statements::kReadSourceValuesByKey, pair),
                  ExpandTemplate(statements::kUpdateTargetRow, pair),
                  ExpandTemplate(statements::RemoveSourceRows(transfer.SourceDialect(pair.sourceTable)), pair),
                  ExpandTemplate(statements::kSourceLikeKeyList, pair)},
                 pair.sourceTable, pair.targetTable, counts);
    EXPECT_EQ(counts.ok, 3);
    EXPECT_EQ(counts.bad, 0);
    // Starting one line before the end leaves just the last line, the one about the removal.
    EXPECT_EQ(linesAfter(lineCount() - 1),
              (std::vector<std::string>{"Failed to remove rows from " + pair.sourceTable}));
    EXPECT_EQ(sourceRows(*pgServer_, "select count(*) from " + from), (Rows{{"40"}}));

    // A clearing of target-only keys: one parameterised DELETE per key row.
    std::string remove = ExpandTemplate(statements::kDeleteTargetRow, pair);
    std::string keys = ExpandTemplate(statements::kTargetExtraKeys, pair);
    EXPECT_EQ(engine_->FastTransferRows(remove, keys, "maria"), 2);

    const Rows source = comparableRows(*pgServer_, from);
    // Six rows carry source values: 2, 3 and 20 updated, 21, 25 and 40 inserted. Of the 20 old
    // target rows, 15 stay stale after the three updates and two deletes, which makes 21 rows. The
    // amount set to 1 is compared as "1.00".
    Rows expected;
    for (const auto& row : source) {
        const int id = std::stoi(*row[0]);
        if (id == 2 || id == 3 || id == 20 || id == 21 || id == 25 || id == 40)
            expected.push_back(row);
        else if (id <= 20 && id != 1 && id != 19)
            expected.push_back({row[0], "stale", "1.00", "2001-01-01"});
    }
    EXPECT_EQ(comparableRows(*mariaServer_, to), expected);
    dropClassTables();
}

TEST_F(NativeTransferTest, AFileSourceIsReadThroughTheApplicationDatabase) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string to = zelk::test_support::uniqueName("tw_regions");
    createTable(*pgServer_, "pg", to, "code integer, region varchar(20)", {});
    zelk::ParsedSyncPair pair;
    zelk::ParseTableInfo("[txt].regions(*code, region)", "[pg]." + to + "(*code, region)", pair);
    // Rows of the region South are filtered out as the file is read, which leaves codes 1 and 4 to
    // be inserted.
    pair.sourceFilter = "s.region <> 'South'";
    TransferCounts counts;
    zelk::NativeTransfer(*engine_, *engine_, *engine_)
        .Run({"Insert", ExpandTemplate(statements::kReadSourceRows, pair),
              ExpandTemplate(statements::kInsertTargetRow, pair), "", ""},
             pair.sourceTable, pair.targetTable, counts);
    EXPECT_EQ(counts.ok, 2);
    EXPECT_EQ(sourceRows(*pgServer_, "select code, region from " + to + " order by code"),
              (Rows{{"1", "North"}, {"4", "West"}}));
}

TEST_F(NativeTransferTest, FailuresAreToldAsTheTransfersOwn) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const std::string from = fillRowsTable(*liteServer_, "tw_fail_s", 5);
    struct Case {
        std::string target;
        std::int32_t number;
    };
    // The first target has a known alias but no such table, the second an alias that does not
    // exist; each has its own error number.
    for (const Case& c : {Case{"[pg].tw_no_such_table", zelk::EngineErrorNumber(43)},
                          Case{"[nowhere].t", zelk::EngineErrorNumber(44)}}) {
        SCOPED_TRACE(c.target);
        const auto pair = pairOf("[lite]." + from, c.target);
        try {
            insertAll(pair, true);
            // FAIL records the failure and returns from the test without throwing, so the catch
            // below cannot swallow it.
            FAIL() << "the transfer ran";
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.number(), c.number);
            // Searching backwards from position 0 can only match at the very start, so a result of
            // 0 means that the text begins with the prefix. The size check after it asks for a
            // cause behind the prefix.
            EXPECT_EQ(error.description().rfind("Transfer data failed. ", 0), 0u) << error.description();
            EXPECT_GT(error.description().size(), std::string("Transfer data failed. ").size());
        }
        // A removal was asked for, yet a transfer that raises leaves all five source rows in
        // place.
        EXPECT_EQ(comparableRows(*liteServer_, from).size(), 5u);
    }
}

}  // namespace
