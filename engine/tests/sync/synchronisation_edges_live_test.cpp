// The synchronisation's edges end to end: long columns moved key by key, a relocation from a
// query refused, rows the target refuses kept in the source, and a run whose update is written
// in parts while its walk goes on telling what one write tells.

#include "synchronisation_live_fixture.h"

#include "ado/command.h"
#include "ado/connection.h"
#include "aliases/db_alias.h"
#include "automation/collection.h"
#include "automation/vb_date.h"
#include "facade/tarnwick.h"
#include "sync/method_choice.h"
#include "sync/overlapped_update.h"
#include "vumo/vumo.h"
#include "zelk/engine_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>

namespace {

using namespace zelk::test_support;

class SynchronisationEdges : public SynchronisationLive {
protected:
    // (id key, name, note long text) with 5,000-character notes; ids and notes as given.
    std::string longTable(const SideEngine& side, const std::string& stem,
                          const std::vector<std::pair<int, char>>& rows) {
        const std::string table = uniqueName(stem);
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

// Long texts and pictures as users declare them in SQLite (LONGTEXT, BLOB, LONGBLOB, a VARCHAR
// without a length, which SQLite bounds no more than the others) go with their rows into an
// empty server table and into another SQLite file: the SQLite3 ODBC driver describes them all as 255 wide, and a
// LONGBLOB as a text, so the rows with longer values failed and a picture would have gone as its hex digits.
TEST_F(SynchronisationEdges, LongTextsAndPicturesFromSqliteReachAnEmptyServerTable) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    TARNWICK_REQUIRE_SOURCE(sqliteSource, tarnwick::testing::Server::Sqlite);
    addSqliteDsnAlias(sqliteSource);
    const std::string from = uniqueName("tw_media_s");
    const std::string picture = "x'89504e470d0a1a0a" + std::string(600, 'f') + "'";
    createTable(
        *liteServer_, "lite", from,
        "id integer primary key, name varchar(40), notes longtext, photo blob, label varchar, thumb longblob",
        {"1, 'one', '" + std::string(2000, 'a') + "', " + picture + ", '" + std::string(300, 'l') + "', " + picture,
         "2, 'two', 'bbb', x'00', 'short', x'01'", "3, 'three', null, null, null, null",
         "4, 'four', '" + std::string(255, 'd') + "', x'ff', '" + std::string(256, 'm') + "', x''"});
    const Rows expected = sourceRows(*liteServer_, "select id, name, notes, hex(photo), label, hex(thumb) from " +
                                                       from + " where id <> 3 order by id");
    for (const auto& [alias, server, longText, binary, hex] :
         {std::tuple{"pg", pgServer_.get(), "text", "bytea", "upper(encode(%, 'hex'))"},
          std::tuple{"maria", mariaServer_.get(), "longtext", "longblob", "hex(%)"},
          std::tuple{"sqlite", sqliteServer_.get(), "longtext", "longblob", "hex(%)"}}) {
        SCOPED_TRACE(alias);
        const std::string to = uniqueName("tw_media_t");
        createTable(*server, alias, to,
                    std::string("id integer primary key, name varchar(40), notes ") + longText + ", photo " + binary +
                        ", label " + longText + ", thumb " + binary,
                    {});
        std::int32_t taskType = zelk::kTaskInsert, updated = -1, inserted = -1, deleted = -1;
        const std::string columns = "(*id, name, notes, photo, label, thumb)";
        engine_->TransferData("[lite]." + from + columns, std::string("[") + alias + "]." + to + columns, taskType,
                              updated, inserted, deleted);
        EXPECT_EQ(inserted, 4) << ::testing::PrintToString(progressLines());
        const auto hexOf = [&](const std::string& column) {
            std::string text = hex;
            return text.replace(text.find('%'), 1, column);
        };
        EXPECT_EQ(sourceRows(*server, "select id, name, notes, " + hexOf("photo") + ", label, " + hexOf("thumb") +
                                          " from " + to + " where id <> 3 order by id"),
                  expected);
        // read back as the program reads a result of the alias
        std::string readBack = std::string(alias) + ":select notes, thumb from " + to + " where id = 1";
        const auto result = engine_->SQLRead(readBack);
        EXPECT_EQ(result->fields()[0].value().toString().size(), 2000u);
        EXPECT_EQ(result->fields()[1].value().toBytes().size(), 308u);
        EXPECT_EQ(sourceRows(*server, "select name from " + to +
                                          " where id = 3 and notes is null and photo is null "
                                          "and label is null and thumb is null"),
                  (Rows{{"three"}}));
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

// Text keys that hold backslashes, quotes and control characters, synchronised into MariaDB
// (which reads a backslash in a literal as an escape), the largest key on both sides among
// them: every row arrives under its own key, and the target's row of its own stays.
TEST_F(SynchronisationEdges, TextKeysWithBackslashesAndQuotesReachMariaDbAsTheyAre) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    const SideEngine lite{"lite", liteServer_.get()}, pgSide{"pg", pgServer_.get()},
        mariaSide{"maria", mariaServer_.get()};
    const std::vector<std::string> keys = {"\\'", "\\", "'", "\"", "a\\'b\\\\", "\x01\x02\x7f bin", "plain", "zz\\'"};
    // every row written with bound values, as no literal reads the same on every server
    const auto insertRows = [](const SideEngine& side, const std::string& table, const Rows& rows) {
        auto command = ado::Command::create();
        command->setActiveConnection(std::shared_ptr<ado::Connection>(side.server, [](ado::Connection*) {}));
        command->setCommandText("insert into " + table + " (code, name) values (?, ?)");
        command->setCommandType(ado::adCmdText);
        for (const auto& row : rows)
            command->execute(nullptr, {automation::Variant(*row[0]), automation::Variant(*row[1])});
    };
    const auto rowsOf = [](const SideEngine& side, const std::string& table) {
        Rows rows = sourceRows(*side.server, "select code, name from " + table);
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    for (const SideEngine& source : {lite, pgSide}) {
        SCOPED_TRACE(source.alias + " -> maria");
        const std::string from = uniqueName("tw_keys_s"), to = uniqueName("tw_keys_t");
        createTable(*source.server, "", from, "code varchar(20) primary key, name varchar(20)", {});
        createTable(*mariaSide.server, "", to, "code varchar(20) primary key, name varchar(20)", {});
        Rows sourceRowsMade, targetRowsMade;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            sourceRowsMade.push_back({keys[i], "s" + std::to_string(i)});
            if (i < 3 || i + 1 == keys.size()) targetRowsMade.push_back({keys[i], "old"});
        }
        targetRowsMade.push_back({std::string("t\\only'"), std::string("mine")});
        insertRows(source, from, sourceRowsMade);
        insertRows(mariaSide, to, targetRowsMade);
        {
            Rows made = sourceRowsMade, madeTarget = targetRowsMade;
            std::sort(made.begin(), made.end());
            std::sort(madeTarget.begin(), madeTarget.end());
            ASSERT_EQ(rowsOf(source, from), made);
            ASSERT_EQ(rowsOf(mariaSide, to), madeTarget);
        }

        // a range of the first key, as the choice of the classification method counts it on
        // MariaDB: bounds holding backslashes are read back as written (a range of one key each,
        // whatever the collation)
        for (const std::string key : {"zz\\'", "\\"}) {
            const std::string range =
                zelk::AddKeyRangeFilter("", "code", "t", automation::Variant(key), automation::Variant(key),
                                        zelk::AliasLiteralRules(*engine_->FindAlias("maria")));
            EXPECT_EQ(engine_->SQLReadOne("SELECT COUNT(*) FROM [maria]." + to + " t WHERE " + range).toInt32(), 1)
                << range;
        }

        std::int32_t task = 3, updated = -1, inserted = -1, deleted = -1;
        engine_->TransferData("[" + source.alias + "]." + from + "(*code, name)", "[maria]." + to + "(*code, name)",
                              task, updated, inserted, deleted);
        Rows expected = sourceRowsMade;
        expected.push_back(targetRowsMade.back());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rowsOf(mariaSide, to), expected);
        EXPECT_EQ(inserted, static_cast<std::int32_t>(keys.size()) - 4);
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

// A target row that the classification found and that its update then reaches no more (a
// trigger of the target passes over the update of row 12): the count of updated rows leaves it
// out and the log says so; written row by row through the native link (into PostgreSQL), the
// row is refused with its reason in the log and listed in the bad-record file. Every other
// differing row is updated.
TEST_F(SynchronisationEdges, AnUpdateThatReachesNoTargetRowIsARefusedRow) {
    TARNWICK_REQUIRE_SYNC_ENGINES();
    const SideEngine lite{"lite", liteServer_.get()}, sqliteSide{"sqlite", sqliteServer_.get()},
        pgSide{"pg", pgServer_.get()};
    for (const auto& [source, target] : {std::pair{lite, pgSide}, std::pair{pgSide, sqliteSide}}) {
        SCOPED_TRACE(source.alias + " -> " + target.alias);
        const bool native = target.alias == "pg";
        const Pair p = makePair(source, target);
        const std::string& t = p.targetTable;
        if (native)
            runStatements(*target.server,
                          {"CREATE FUNCTION " + t +
                               "_pass() RETURNS trigger AS $$ BEGIN IF OLD.id = 12 THEN RETURN NULL; END IF; "
                               "RETURN NEW; END $$ LANGUAGE plpgsql",
                           "CREATE TRIGGER " + t + "_pass BEFORE UPDATE ON " + t + " FOR EACH ROW EXECUTE FUNCTION " +
                               t + "_pass()"});
        else
            runStatements(*target.server, {"CREATE TRIGGER " + t + "_pass BEFORE UPDATE ON " + t +
                                           " WHEN OLD.id = 12 BEGIN SELECT RAISE(IGNORE); END"});
        const Rows targetBefore = targetNow(p);
        const std::string folder = tarnwick::testing::makeTempFolder("unreached");
        ASSERT_TRUE(engine_->OpenLogFile(folder + "/run.log"));
        ASSERT_TRUE(engine_->SetLogFields("id"));
        ASSERT_TRUE(engine_->OpenBadRecordFile(folder + "/bad.xml", "id"));
        std::int32_t task = 2, updated = -1, inserted = -1, deleted = -1;
        const auto error = raisedError(
            [&] { engine_->TransferData(p.sourceText(), p.targetText(), task, updated, inserted, deleted); });
        engine_->CloseBadRecordFile();
        engine_->CloseLogFile();
        ASSERT_FALSE(error) << error->description();

        EXPECT_EQ(updated, kDifferingRows - 1);
        Rows expected = transferred(sourceNow(p), targetBefore, task);
        for (auto& row : expected)
            if (idOf(row) == 12) row = targetBefore[11];
        EXPECT_EQ(targetNow(p), expected);
        const std::vector<std::string> log = fileLines(folder + "/run.log");
        const std::vector<std::string> told =
            native ? std::vector<std::string>{"***Update Failure: 12 -- The destination holds no row of this row's "
                                              "key; nothing was written.",
                                              "9 rows updated successfully.", "1 rows failed to be updated."}
                   : std::vector<std::string>{"9 rows updated.",
                                              "1 rows failed to be updated: their keys reach no row of the target."};
        EXPECT_EQ(log, told);
        if (!native) continue;
        auto bad = ado::Recordset::create();
        bad->openFile(folder + "/bad.xml");
        std::vector<std::string> named;
        for (; !bad->eof(); bad->moveNext()) named.push_back(bad->fields()["id"].value().toString());
        EXPECT_EQ(named, std::vector<std::string>{"12"});
    }
}

struct PartsCase {
    bool mariaDb;  // the target: MariaDB, else PostgreSQL
    std::int32_t task;
    // The target takes the first part slowly: the walk ends while it is written, and the rows
    // after it gather into one part.
    bool slowFirstPart = false;
};

std::string partsCaseName(const ::testing::TestParamInfo<PartsCase>& info) {
    return std::string(info.param.mariaDb ? "MariaDB" : "PostgreSQL") + "Task" + std::to_string(info.param.task) +
           (info.param.slowFirstPart ? "SlowFirstPart" : "");
}

// Each case on tables of its own, in a process of its own: the cases take seconds each.
class SynchronisationParts : public SynchronisationEdges, public ::testing::WithParamInterface<PartsCase> {};

// Makes each update of a row up to the id wait, so that a part holding them takes seconds. The
// trigger's function is the table's own: cases that run side by side never replace one function.
void slowUpdatesUpTo(ado::Connection& pg, const std::string& table, int id) {
    runStatements(
        pg, {"CREATE FUNCTION " + table + "_slow() RETURNS trigger AS $$ BEGIN IF NEW.id <= " + std::to_string(id) +
                 " THEN PERFORM pg_sleep(0.001); END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
             "CREATE TRIGGER " + table + "_slow BEFORE UPDATE ON " + table + " FOR EACH ROW EXECUTE FUNCTION " + table +
                 "_slow()"});
}

// A run whose differing rows fill several parts: they are written part by part while the walk
// goes on, and the caller is told what one write tells: the counts, the target, the log's lines
// (the refused rows in the order of their keys, then one outcome), the bad-record file and, for
// a relocation, the source rows that stay.
TEST_P(SynchronisationParts, ARunWrittenInPartsTellsWhatOneWriteTells) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    constexpr int kTargetRows = 5000, kSourceRows = kTargetRows + 3;
    const std::vector<int> refused = {700, 2600, 4900, 5002};  // three updates in three parts, one insert
    const SideEngine lite{"lite", liteServer_.get()}, pgSide{"pg", pgServer_.get()},
        mariaSide{"maria", mariaServer_.get()};
    const PartsCase& c = GetParam();
    const SideEngine& target = c.mariaDb ? mariaSide : pgSide;
    const std::int32_t task = c.task;
    SCOPED_TRACE(target.alias + ", task " + std::to_string(task) + (c.slowFirstPart ? ", slow first part" : ""));
    const Pair p{&lite, &target, fillRowsTable(*liteServer_, "tw_parts_s", kSourceRows),
                 fillRowsTable(*target.server, "tw_parts_t", kTargetRows)};
    // The first part: the first differing rows, nine of every ten ids.
    if (c.slowFirstPart) slowUpdatesUpTo(*target.server, p.targetTable, zelk::OverlappedUpdate::kPartRows * 10 / 9);
    std::string refusedIds;
    for (const int id : refused) refusedIds += (refusedIds.empty() ? "" : ", ") + std::to_string(id);
    runStatements(*liteServer_, {"update " + p.sourceTable + " set name = 'refused' where id in (" + refusedIds + ")"});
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

INSTANTIATE_TEST_SUITE_P(Targets, SynchronisationParts,
                         ::testing::Values(PartsCase{false, 3}, PartsCase{false, 4}, PartsCase{true, 3},
                                           PartsCase{true, 4}, PartsCase{false, 3, true}, PartsCase{false, 4, true}),
                         partsCaseName);

// A moment with half a second, written into SQLite by the data-access layer (a parameter of the
// desktop provider) and by the native library (a transfer from PostgreSQL through the SQLite data
// source): both tables hold the same text, and a comparison of the two finds no difference.
TEST_F(SynchronisationEdges, AMomentWrittenByEitherLayerReadsTheSameInSqlite) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    TARNWICK_REQUIRE_SOURCE(sqliteSource, tarnwick::testing::Server::Sqlite);
    addSqliteDsnAlias(sqliteSource);
    const std::string byProvider = uniqueName("tw_moment_a"), fromPg = uniqueName("tw_moment_p"),
                      byLibrary = uniqueName("tw_moment_n");
    createTable(*liteServer_, "", byProvider, "id integer primary key, at timestamp", {});
    auto insert = ado::Command::create();
    insert->setActiveConnection(liteServer_);
    insert->setCommandText("INSERT INTO " + byProvider + " (id, at) VALUES (?, ?)");
    insert->parameters().append(insert->createParameter("id", ado::adInteger));
    insert->parameters().append(insert->createParameter("at", ado::adDBTimeStamp));
    insert->execute(nullptr, {automation::Variant(std::int32_t{1}),
                              automation::Variant::date(automation::dateFromParts({2024, 2, 29, 13, 45, 10}, 500000))});
    createTable(*pgServer_, "", fromPg, "id integer primary key, at timestamp(3)", {"1, '2024-02-29 13:45:10.5'"});
    createTable(*sqliteServer_, "", byLibrary, "id integer primary key, at timestamp", {});
    std::string write = "insert into [sqlite]." + byLibrary + " select id, at from [pg]." + fromPg;
    EXPECT_EQ(engine_->SQLWrite(write), 1);

    const Rows oneForm{{"2024-02-29 13:45:10.500"}};
    EXPECT_EQ(sourceRows(*liteServer_, "select at || '' from " + byProvider), oneForm);
    EXPECT_EQ(sourceRows(*sqliteServer_, "select at || '' from " + byLibrary), oneForm);
    const auto compared =
        engine_->CompareData("[lite]." + byProvider + "(*id, at)", "[sqlite]." + byLibrary + "(*id, at)");
    ASSERT_EQ(compared->count(), 1u);
    EXPECT_EQ(compared->item(1).toString(), "No difference found.");
}

// SQLite keeps whatever a column is given whatever its declared type, and the SQLite3 ODBC driver
// describes a column by its declared type alone: a DECIMAL(5,2) as a text of 5 characters, a
// DATE as a date, an INTEGER as 32 bits. Each value goes as it is into an empty table (a
// server's or another SQLite file's) whose columns take it: before, the first rows failed as
// "longer than their source reports", and an INTEGER beyond 32 bits or a word in a number
// column arrived changed without a word.
TEST_F(SynchronisationEdges, SqliteValuesBeyondTheirDeclaredTypesReachATableAsTheyAre) {
    TARNWICK_REQUIRE_SERVER_ALIASES();
    TARNWICK_REQUIRE_SOURCE(sqliteSource, tarnwick::testing::Server::Sqlite);
    addSqliteDsnAlias(sqliteSource);
    struct Case {
        const char* declared;
        const char* value;  // as SQL
        const char* target;
        const char* arrives;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"decimal(5,2)", "123.45", "numeric(12,3)", "123.45"},
             {"decimal(5,2)", "-123.45", "numeric(12,3)", "-123.45"},
             {"decimal(5,2)", "12345.678", "numeric(12,3)", "12345.678"},
             {"date", "'1999-12-31 23:59:59'", "varchar(30)", "1999-12-31 23:59:59"},
             {"time", "'23:59:59.125'", "varchar(30)", "23:59:59.125"},
             {"varchar(5)", "'abcdefghij'", "varchar(30)", "abcdefghij"},
             {"char(2)", "'abcdefghij'", "varchar(30)", "abcdefghij"},
             {"integer", "12345678901", "bigint", "12345678901"},
             {"smallint", "-70000", "integer", "-70000"},
             {"integer", "1.5", "numeric(5,2)", "1.5"},
             {"int", "'abc'", "varchar(30)", "abc"},
             {"real", "'n/a'", "varchar(30)", "n/a"},
         }) {
        const std::string from = uniqueName("tw_typed_s");
        createTable(*liteServer_, "lite", from, std::string("id integer primary key, v ") + c.declared,
                    {std::string("1, ") + c.value, "2, null"});
        for (const auto& [alias, server] : {std::pair{"pg", pgServer_.get()}, std::pair{"maria", mariaServer_.get()},
                                            std::pair{"sqlite", sqliteServer_.get()}}) {
            SCOPED_TRACE(std::string(alias) + ": " + c.declared + " holding " + c.value);
            const std::string to = uniqueName("tw_typed_t");
            createTable(*server, alias, to, std::string("id integer primary key, v ") + c.target, {});
            std::int32_t taskType = zelk::kTaskInsert, updated = -1, inserted = -1, deleted = -1;
            engine_->TransferData("[lite]." + from + "(*id, v)", std::string("[") + alias + "]." + to + "(*id, v)",
                                  taskType, updated, inserted, deleted);
            EXPECT_EQ(inserted, 2) << ::testing::PrintToString(progressLines());
            EXPECT_EQ(sourceRows(*server, "select v from " + to + " order by id"),
                      (Rows{{std::string(c.arrives)}, {std::nullopt}}));
        }
    }
}

// The comparison shows each differing value as the side holds it: a SQLite column may hold
// values of another kind than it declares, or longer texts, after values of its kind, and
// such a value is shown as it is, never made into the declared kind (1.5 into 2) nor refused.
TEST_F(SynchronisationEdges, TheComparisonShowsSqliteValuesBeyondTheirDeclaredTypesAsTheyAre) {
    const std::string otherFile = freshSqliteFile();
    engine_->AddDbAlias("lite2", otherFile, "", "", "");
    otherServers_.push_back(openSqliteFile(otherFile));
    ado::Connection& other = *otherServers_.back();
    struct Case {
        const char* declared;
        const char* value;  // as SQL, after a value of the declared kind
        const char* shown;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"integer", "8", "8"},
             {"integer", "1.5", "1.5"},
             {"integer", "12345678901", "12345678901"},
             {"int", "'abc'", "abc"},
             {"varchar(5)", "'abcdefghij'", "abcdefghij"},
             {"numeric", "'word'", "word"},
             {"decimal(5,2)", "12345.678", "12345.678"},
             {"decimal(5,2)", "1.5", "1.5"},
             {"date", "'1999-12-31 23:59:59'", "1999-12-31 23:59:59"},
             {"date", "'someday'", "someday"},
             {"real", "'n/a'", "n/a"},
         }) {
        SCOPED_TRACE(std::string(c.declared) + " holding " + c.value);
        const std::string from = uniqueName("tw_kind_s"), to = uniqueName("tw_kind_t");
        const std::string columns = std::string("id integer primary key, v ") + c.declared;
        createTable(*liteServer_, "lite", from, columns, {"1, 7", std::string("2, ") + c.value, "3, 3"});
        createTable(other, "lite2", to, columns, {"1, 0", "2, 0", "3, 3"});
        const auto result = engine_->CompareData("[lite]." + from + "(*id, v)", "[lite2]." + to + "(*id, v)");
        ASSERT_EQ(result->count(), 4u);
        EXPECT_EQ(rowTexts(*result->item(3).object<ado::Recordset>()), (Rows{{"1", "7"}, {"2", std::string(c.shown)}}));
        EXPECT_EQ(rowTexts(*result->item(4).object<ado::Recordset>()), (Rows{{"1", "0"}, {"2", "0"}}));
    }
}

}  // namespace
