// Copy runs from a generated SQLite source (albums, 3,000 tracks, playlist entries with a
// composite key, an index per foreign key) to a SQLite file, PostgreSQL and MariaDB: rows,
// names and indexes arrive, the lines come in order, the native library reports the large
// transfer's progress, and a table's failure is written while the run goes on.

#include "copy_source.h"
#include "core/copyplan/copy_plan.h"

#include "common/framework/shared_procedures.h"
#include "core/testing/engine_fixture.h"
#include "core/testing/recorded_progress_box.h"

#include "ado/cancellation.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "sqltext/identifiers.h"
#include "vumo/vumo.h"

#include <gtest/gtest.h>

#include "held_commits.h"
#include "test_services.h"

#include <atomic>
#include <mutex>

using namespace tarnwick;
using tarnwick::testing::Server;
using namespace tarnwick::testing::copy_source;

namespace {

// What the native library reported, in order.
struct Reports {
    std::mutex mutex;
    std::vector<std::pair<std::int32_t, std::int32_t>> calls;
};
Reports& reports() {
    static Reports recorded;
    return recorded;
}
std::int32_t recordReport(std::int32_t count, std::int32_t phase) {
    std::lock_guard lock(reports().mutex);
    reports().calls.emplace_back(count, phase);
    return 0;
}

using tarnwick::testing::RecordedProgressBox;

// The advisory lock of the copies into the shared PostgreSQL server.
constexpr int kCopyLock = 8607;

class CopyExecutionTest : public tarnwick::testing::CoreFixture, public ::testing::WithParamInterface<Server> {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        engine->AddDbAlias("src", makeSqliteFile("source.db", sourceStatements()));
        plan.CopyDBInit("1");
        std::lock_guard lock(reports().mutex);
        reports().calls.clear();
    }

    void TearDown() override {
        for (const std::string& table : made) dropTarget(table);
        if (target && targetServer == Server::Postgres)
            target->execute("SELECT pg_advisory_unlock(" + std::to_string(kCopyLock) + ")");
        target.reset();
        CoreFixture::TearDown();
    }

    // The target alias "tgt" through the server's ODBC data source (for SQLite: the SQLite3
    // ODBC driver on the run's database file); table names carry the process id, as the
    // sources are shared by the tests of the run.
    void connectTarget(Server server) {
        suffix = tarnwick::testing::uniqueName("");
        target = addServerAlias("tgt", *tarnwick::testing::dataSource(server));
        targetServer = server;
        // Index names are per schema on PostgreSQL, and each copy of the source's tables makes
        // indexes named as the source's ("PrimaryKey"): the tests of this program that copy
        // into the shared server take turns (the lock goes with the target's connection), so
        // that which name is taken does not depend on another test's timing.
        if (server == Server::Postgres) target->execute("SELECT pg_advisory_lock(" + std::to_string(kCopyLock) + ")");
    }

    // A target table's name as a statement on the target writes it: the copy keeps the
    // source's names, their capitals too (quoted on PostgreSQL).
    std::string onTarget(const std::string& table) const {
        return sqltext::quoteName(table, targetServer == Server::MariaDb ? "`" : "\"");
    }

    void dropTarget(const std::string& table) {
        try {
            target->execute("DROP TABLE " + onTarget(table));
        } catch (...) {
        }
    }

    // A target table made from a whole source table, under its name with the suffix.
    CopyTable& addWhole(const std::string& source, bool copyIndex = true, bool copyData = true) {
        auto table = std::make_shared<CopyTable>();
        table->Init(*engineRunner, plan, source, copyIndex, copyData);
        table->name += suffix;
        plan.CopyTables.Add(table, table->name);
        made.push_back(table->name);
        dropTarget(table->name);
        return *table;
    }

    CopyTable& addJoined(const std::string& name, const std::string& join) {
        auto table = std::make_shared<CopyTable>();
        table->name = name + suffix;
        table->copyData = true;
        table->copyIndex = true;
        table->join = join;
        for (const auto& [column, source] : std::vector<std::pair<std::string, std::string>>{
                 {"TrackId", "Track"}, {"Name", "Track"}, {"Title", "Album"}}) {
            auto field = std::make_shared<CopyField>();
            field->Init(column, column, source);
            table->copyFields.Add(field, column);
        }
        plan.CopyTables.Add(table, table->name);
        made.push_back(table->name);
        dropTarget(table->name);
        return *table;
    }

    std::string run() {
        const auto box = std::make_shared<RecordedProgressBox>();
        VumoAdvise(&recordReport);
        plan.CloneTables(*engineRunner, home + "/copy.log", box, &labels);
        VumoUnadvise(&recordReport);
        return box->shown();
    }

    std::int32_t targetRows(const std::string& table) {
        std::string query = "select count(*) from [tgt]." + onTarget(table);
        return engine->SQLReadOne(query).toInt32();
    }

    // Every server keeps the table under the source's name, capitals included.
    std::int32_t targetIndexes(const std::string& table) {
        std::shared_ptr<Index_Collection> indexes = ReadTableIndexes(*engineRunner, "tgt", table);
        return indexes ? indexes->Count() : 0;
    }

    CopyDatabase plan;
    RecordedLabels labels;
    std::shared_ptr<ado::Connection> target;
    std::string suffix;
    Server targetServer = Server::Sqlite;
    std::vector<std::string> made;
};

// Each expected line found after the one before.
void expectInOrder(const std::string& text, const std::vector<std::string>& lines) {
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: " << line << "\nin:\n" << text;
        at = found + line.size();
    }
}

TEST_P(CopyExecutionTest, TablesRowsAndIndexesArrive) {
    TARNWICK_REQUIRE_SOURCE(source, GetParam());
    (void)source;
    connectTarget(GetParam());
    plan.srcAlias = "src";
    plan.SetTgtDbAlias(tableCache(), *engineRunner, "tgt");  // quoting as the alias needs
    addWhole("Album");
    addWhole("Track");
    addWhole("PlaylistTrack");
    CopyTable& joined = addJoined("TrackAlbum", "track.AlbumId = Album.AlbumId");
    joined.copyIndex = false;
    joined.filter = "Track.TrackId <= 100";

    const std::string text = run();
    const std::string album = "Album" + suffix, track = "Track" + suffix, playlist = "PlaylistTrack" + suffix;
    EXPECT_EQ(targetRows(album), kAlbums);
    EXPECT_EQ(targetRows(track), kTracks);
    EXPECT_EQ(targetRows(playlist), kPlaylistEntries);
    EXPECT_EQ(targetRows("TrackAlbum" + suffix), 100);
    EXPECT_EQ(targetIndexes(track), 2) << text;     // the primary key and the foreign key's
    EXPECT_EQ(targetIndexes(playlist), 2) << text;  // the composite key and the foreign key's
    EXPECT_GE(targetIndexes(album), 1) << text;

    // The index statements write names as the target needs them: capitals quoted on PostgreSQL.
    const auto written = [](const std::string& name) {
        return GetParam() == Server::Postgres ? "\"" + name + "\"" : name;
    };
    expectInOrder(text, {"Creating index for [tgt]." + album, "Creating index for [tgt]." + track, "IFK_TrackAlbumId",
                         " on [tgt]." + written(track), "created successfully", "Creating index for [tgt]." + playlist,
                         "IFK_PlaylistTrackTrackId", " on [tgt]." + written(playlist)});
    EXPECT_EQ(text.find("failed"), std::string::npos) << text;
    // the source's primary keys all read as "PrimaryKey": index names are per schema on
    // SQLite and PostgreSQL, per table on MariaDB
    if (GetParam() != Server::MariaDb) {
        EXPECT_NE(text.find("the target refuses the index name \"PrimaryKey\": the index is named \"" + track +
                            "_PrimaryKey\""),
                  std::string::npos)
            << text;
    }
    EXPECT_EQ(text.find("Creating index for [tgt].TrackAlbum"), std::string::npos) << text;
    // The same in the printed list of the labels, its quotes escaped.
    const auto printed = [](const std::string& name) {
        return GetParam() == Server::Postgres ? "\\\"" + name + "\\\"" : name;
    };
    expectInOrder(::testing::PrintToString(labels.lines),
                  {"task: Creating table [tgt]." + album, "task: Creating table [tgt]." + track,
                   "action: Creating index " + printed("IFK_TrackAlbumId") + " on [tgt]." + printed(track) + "( " +
                       printed("AlbumId") + ")",
                   "task: Creating table [tgt]." + playlist, "task: Creating table [tgt].TrackAlbum"});

    // The one transfer of more than 500 rows on the native library's road: start, a step
    // for each array of rows that passes a twentieth of the total, end. A SQLite target
    // takes the engine's one-statement road, which the native library does not report.
    std::lock_guard lock(reports().mutex);
    const auto& calls = reports().calls;
    if (GetParam() == Server::Sqlite) {
        EXPECT_TRUE(calls.empty());
        return;
    }
    ASSERT_GE(calls.size(), 3u) << text;
    EXPECT_EQ(calls.front(), std::make_pair(kTracks, 1));
    EXPECT_EQ(calls.back(), std::make_pair(kTracks, 3));
    std::int32_t last = 0;
    for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second, 2);
        EXPECT_GT(calls[i].first, last);
        EXPECT_LE(calls[i].first, kTracks);
        last = calls[i].first;
    }
    EXPECT_GE(calls.size() - 2, static_cast<std::size_t>(kTracks / 500));
    EXPECT_LE(calls.size() - 2, 21u);
}

// Names of the source's catalogue that would end themselves in a statement (a table, a
// column and an index whose names go on as "; drop table canary"), copied with their rows and
// indexes: the canary stays, and the table, its column and its indexes are made under their
// own names. A plain table of the name the odd ones begin with waits on the target, so that
// any of them written bare would run.
TEST_P(CopyExecutionTest, CatalogueNamesThatWouldEndThemselvesStayNames) {
    TARNWICK_REQUIRE_SOURCE(source, GetParam());
    (void)source;
    connectTarget(GetParam());
    const std::string id = std::to_string(::getpid());
    const std::string canary = "canary_" + id, plain = "N_" + id;
    const std::string table = plain + "(id); drop table " + canary + "; --";
    const std::string column = "id); drop table " + canary + "; --";
    // within MariaDB's 64 characters of an index name
    const std::string index = "ix on " + plain + "(id); drop table " + canary + "; create index i9";
    engine->AddDbAlias(
        "odd", makeSqliteFile("odd.db", {"CREATE TABLE \"" + table + "\" (id INTEGER, \"" + column + "\" INTEGER)",
                                         "CREATE INDEX \"" + index + "\" ON \"" + table + "\" (id)",
                                         "CREATE INDEX ix_column_" + id + " ON \"" + table + "\" (\"" + column + "\")",
                                         "INSERT INTO \"" + table + "\" VALUES (1, 2)"}));
    plan.srcAlias = "odd";
    plan.tgtAlias = "tgt";
    const NameQuoting quoting = AliasNameQuoting(*engineRunner, "tgt");
    for (const std::string& name : {canary, plain}) {
        made.push_back(name);
        dropTarget(name);
        target->execute("CREATE TABLE " + name + " (id INTEGER)");
    }
    auto copied = std::make_shared<CopyTable>();
    copied->Init(*engineRunner, plan, table, true, true);
    copied->name += suffix;
    plan.CopyTables.Add(copied, copied->name);
    made.push_back(quoting.always(copied->name));
    dropTarget(made.back());

    const std::string text = run();
    SCOPED_TRACE(text);
    EXPECT_NO_THROW(target->execute("SELECT COUNT(*) FROM " + canary));
    EXPECT_EQ(engine->SQLReadOne("select count(*) from [tgt]." + quoting.always(copied->name)).toInt32(), 1) << text;
    EXPECT_EQ(engine->SQLReadOne("select " + quoting.always(column) + " from [tgt]." + quoting.always(copied->name))
                  .toInt32(),
              2)
        << text;
    const std::shared_ptr<Index_Collection> indexes = ReadTableIndexes(*engineRunner, "tgt", copied->name);
    EXPECT_EQ(indexes ? indexes->Count() : 0, 2) << text;
    EXPECT_EQ(text.find("failed"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Targets, CopyExecutionTest,
                         ::testing::Values(Server::Sqlite, Server::Postgres, Server::MariaDb),
                         [](const auto& info) { return tarnwick::testing::serverName(info.param); });

}  // namespace

class CopyFailuresTest : public CopyExecutionTest {};

TEST_F(CopyFailuresTest, EachTableFailsAloneAndTheRunGoesOn) {
    TARNWICK_REQUIRE_SOURCE(source, Server::Postgres);
    (void)source;
    connectTarget(Server::Postgres);
    plan.srcAlias = "src";
    plan.SetTgtDbAlias(tableCache(), *engineRunner, "tgt");  // quoting as the alias needs
    CopyTable& exists = addWhole("Album");
    target->execute("CREATE TABLE " + onTarget(exists.name) + " (x INTEGER)");
    CopyTable& rowsFail = addWhole("PlaylistTrack");
    rowsFail.filter = "abs(-9223372036854775807 - PlaylistId) > 0";
    CopyTable& unique = addJoined("TrackTitles", "Track.AlbumId = Album.AlbumId");
    CopyTable& noJoin = addJoined("NoJoin", " ");
    auto unreadable = std::make_shared<CopyTable>();
    unreadable->name = "Unreadable" + suffix;
    unreadable->copyData = true;
    auto column = std::make_shared<CopyField>();
    column->Init("x", "x", "NoSuchTable");
    unreadable->copyFields.Add(column, "x");
    plan.CopyTables.Add(unreadable, unreadable->name);
    CopyTable& last = addWhole("Track", false);

    const std::string text = run();
    expectInOrder(text, {"Failed to create table:", "Failed to copy data:", "Creating index for [tgt]." + rowsFail.name,
                         "created successfully", "Creating index for [tgt]." + unique.name, "failed to create index ",
                         "UX_AlbumTitle", "\n", "ERROR: No join between tables", "NoSuchTable"});
    EXPECT_EQ(text.find("Creating index for [tgt]." + exists.name), std::string::npos) << text;
    EXPECT_EQ(text.find("Creating index for [tgt]." + last.name), std::string::npos) << text;
    EXPECT_EQ(::testing::PrintToString(labels.lines).find("Creating table [tgt]." + noJoin.name), std::string::npos);
    EXPECT_EQ(targetRows(last.name), kTracks);
    EXPECT_EQ(targetRows(unique.name), kTracks);
}

TEST_F(CopyFailuresTest, UnreachableAliasesAndEmptyPlans) {
    const std::string log = home + "/copy.log";
    plan.CloneTables(*engineRunner, log, nullptr);
    EXPECT_EQ(tarnwick::testing::fileContents(log), "");

    plan.srcAlias = "nowhere";
    plan.tgtAlias = "neither";
    auto table = std::make_shared<CopyTable>();
    table->name = "t";
    table->copyIndex = true;
    auto column = std::make_shared<CopyField>();
    column->Init("x", "x", "s");
    table->copyFields.Add(column, "x");
    plan.CopyTables.Add(table, "t");
    const auto box = std::make_shared<RecordedProgressBox>();
    plan.CloneTables(*engineRunner, log, box);
    EXPECT_NE(box->shown(), "");
    EXPECT_NE(tarnwick::testing::fileContents(log), "");
}

// The target's session is lost while the COPY session's second transaction is being
// committed: the server has made that commit and keeps the rows (it held the commit for the
// test, which cut the session then). The run cannot know it, and its report stays true: the
// rows whose commit came back (the first transaction's), and that whether the server kept the
// next ones is unknown; in the log, the progress box and the run's failure alike. The rows are
// wide, so that the table's 25 MB go in more than one transaction.
TEST_F(CopyFailuresTest, ARunWhoseCommitIsCutOffTellsThatItsLastRowsAreInDoubt) {
    TARNWICK_REQUIRE_SOURCE_FROM(spare, tarnwick::testing::sparePostgres(), "Spare PostgreSQL");
    std::atomic<int> commits{0};
    tarnwick::testing::HeldCommits held(spare, [&](const tarnwick::testing::HeldCommits::Commit& commit) {
        const bool cut = commit.statement.starts_with("COMMIT") && ++commits == 2;
        return cut ? tarnwick::testing::HeldCommits::Decision::Cut : tarnwick::testing::HeldCommits::Decision::LetGo;
    });
    ASSERT_TRUE(held.ready()) << held.failure();
    engine->AddDbAlias(
        "numbers", makeSqliteFile("numbers.db", {"CREATE TABLE Numbers (id INTEGER PRIMARY KEY, name VARCHAR(1000))",
                                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                                 "WHERE i < 25000) INSERT INTO Numbers SELECT i, printf('%-1000s', "
                                                 "'row ' || i) FROM n"}));
    target = addServerAlias("admin", spare);
    targetServer = Server::Postgres;
    addServerAlias("tgt", held.heldSource());
    plan.srcAlias = "numbers";
    plan.SetTgtDbAlias(tableCache(), *engineRunner, "tgt");
    const CopyTable& numbers = addWhole("Numbers", false);

    const auto box = std::make_shared<RecordedProgressBox>();
    const std::string failure = plan.CloneTables(*engineRunner, home + "/copy.log", box, &labels);

    EXPECT_EQ(held.cuts(), 1);
    const auto count = [&](const std::string& condition) {
        return target->execute("SELECT COUNT(*) FROM " + onTarget(numbers.name) + condition)
            ->fields()
            .item(std::size_t{0})
            .value()
            .toInt32();
    };
    // The rows the server holds came in two transactions: the first, whose commit came back,
    // and the one whose commit was cut off; the run wrote nothing after it.
    const std::int32_t kept = count("");
    const std::int32_t committed =
        count(" WHERE xmin = (SELECT xmin FROM " + onTarget(numbers.name) + " WHERE id = 1)");
    EXPECT_EQ(count(" WHERE id > " + std::to_string(kept)), 0) << "the rows in order, none skipped";
    EXPECT_GT(committed, 0);
    EXPECT_GT(kept, committed) << "the server kept the rows of the commit it was not let to answer";
    EXPECT_EQ(count(" WHERE xmin <> (SELECT xmin FROM " + onTarget(numbers.name) +
                    " WHERE id = " + std::to_string(kept) + ")"),
              committed)
        << "two transactions";
    const std::string inDoubt =
        "the connection was lost while further rows were being committed: whether the server "
        "kept them is unknown";
    const std::string rows = std::to_string(committed) + " rows";
    const std::string line = rows + " inserted before the failure; " + inDoubt + ".";
    const std::string told = "(" + rows + " committed before the failure; " + inDoubt + ")";
    for (const std::string& report : {tarnwick::testing::fileContents(home + "/copy.log"), box->shown()}) {
        SCOPED_TRACE(report);
        expectInOrder(report, {"Copying rows to [tgt].", line, "Failed to copy data:", told});
        EXPECT_EQ(report.find(rows + " inserted before the failure."), std::string::npos);
    }
    EXPECT_TRUE(failure.starts_with("Failed to copy data:")) << failure;
    EXPECT_NE(failure.find(told), std::string::npos) << failure;
}

// Cancel as the engine call's progress window and the wizard's button ask for it: through the
// cancellation of the thread that runs the calls, while the second table is under way (the
// program's progress window in gui/copydb/tests/program_copy_run_test.cpp).
TEST_F(CopyFailuresTest, CancelEndsTheRunAfterTheTableInProgress) {
    engine->AddDbAlias("big", makeSqliteFile("big.db", bigTableStatements()));
    engine->AddDbAlias("tgt", makeSqliteFile("target.db"));
    planFiveCopiesOfBig(*engineRunner, plan);
    const auto cancellation = std::make_shared<ado::Cancellation>();
    labels.onTask = [&](const std::string& task) {
        if (task == "Creating table [tgt].Copy2") cancellation->cancel();
    };
    const auto box = std::make_shared<RecordedProgressBox>();
    try {
        const ado::CancellationScope scope(cancellation);
        plan.CloneTables(*engineRunner, "", box, &labels);
        ADD_FAILURE() << "the cancelled run read as success";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.description(), kOperationCancelledText);
    }
    EXPECT_TRUE(cancellation->stoppedStatement());
    EXPECT_NE(box->shown().find(kOperationCancelledText), std::string::npos);
    EXPECT_EQ(::testing::PrintToString(labels.lines).find("Creating table [tgt].Copy5"), std::string::npos);
    EXPECT_EQ(engine->SQLReadOne("select count(*) from [tgt].Copy1").toInt32(), 300000);
}
