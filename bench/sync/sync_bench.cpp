// The synchronisation's native transfer road beside what a user would do instead, measured in
// the same run on the private test servers (bench/sync/run.sh):
//  - ITarnwick.TransferData (inserts and updates) of ROWS rows of a SQLite alias into a
//    PostgreSQL table that holds them with 10% changed and 0.1% missing, in runs of 100,000
//    keys (the most that one run classifies), beside the native library's TransferData of the
//    same rows into an empty table and beside pgloader's copy of the SQLite table;
//  - the classification's walk of one run of 100,000 keys alone: each side read in key order
//    (the PostgreSQL target by COPY, beside the same read through psqlODBC), both walked and
//    compared with the rows kept nowhere, and walked into the classification tables, so that
//    the walk's time can be told from the reading's;
//  - the insert step into an empty PostgreSQL table of those rows (the preparation of the
//    pair with its probes, then the step), beside the native library's TransferData of the
//    same rows and beside sqlite3's CSV export followed by psql \copy;
//  - the key-driven update step of KEYS of those rows (one read on the source per key listed
//    in the application database), beside the update of the same rows read from a table of
//    the application database by staged sets, and beside psql: \copy of the changed rows
//    into a temporary table, one UPDATE ... FROM of every column and one INSERT ... SELECT.
// TransferData is also set beside that pipeline run on every source row, each target checked.
// A third argument, e.g. "sync,walk", runs only the sections it names (sync, walk, insert, keys);
// a fourth, ROUNDS, runs TransferData and the native transfer that many times in turns.

#include "ado/connection.h"
#include "ado/forward_cursor.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "bare_odbc.h"
#include "bench_services.h"
#include "facade/engine_shared.h"
#include "facade/tarnwick.h"
#include "sync/merge_pass.h"
#include "sync/method_choice.h"
#include "sync/native_transfer.h"
#include "sync/side_reading.h"
#include "sync/sync_definition.h"
#include "sync/sync_preparation.h"
#include "sync/sync_statements.h"
#include "sync/sync_templates.h"
#include "vumo/vumo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

namespace statements = zelk::sync_statements;

const char* const kTable =
    "(id INTEGER PRIMARY KEY, name VARCHAR(40), amount NUMERIC(12,2), stamp TIMESTAMP, note VARCHAR(200))";
const std::string kSourceDefinition = "[lite].bench_sync_source(*id, name, amount, stamp, note)";
const std::string kTargetDefinition = "[pg].bench_sync_target(*id, name, amount, stamp, note)";
// The same figures of a table in SQLite and in PostgreSQL: the rows, and sums that a changed
// name, amount or note, or a lost row, moves.
const char* const kChecksum =
    "SELECT count(*), sum(id), sum(id * length(name)), CAST(sum(amount * 100) AS BIGINT), "
    "sum(length(note)), max(stamp) FROM ";

class Bench {
public:
    Bench(const bench::TestServers& servers, std::string liteFile)
        : servers_(servers), liteFile_(std::move(liteFile)), engine_(std::make_shared<zelk::Tarnwick>()) {
        engine_->AddDbAlias("pg", "", servers.pgDsn, servers.pgUser, servers.pgPassword);
        engine_->AddDbAlias("lite", liteFile_, "", "", "");
        pg_ = OpenDatabase(("dsn=" + servers.pgDsn + ";uid=" + servers.pgUser + ";pwd=" + servers.pgPassword).c_str());
        lite_ = OpenDatabase(liteFile_.c_str());
        if (pg_ < 0 || lite_ < 0) throw std::runtime_error("cannot open the data sources");
    }
    ~Bench() {
        ExecuteDirect(pg_, "DROP TABLE bench_sync_target");
        CloseDatabase(lite_);
        CloseDatabase(pg_);
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    void fill(long long rows) {
        execute(lite_, std::string("CREATE TABLE bench_sync_source ") + kTable);
        execute(lite_,
                "INSERT INTO bench_sync_source WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                "WHERE i < " +
                    std::to_string(rows) +
                    ") SELECT i, 'name-' || i, (i % 100000) * 1.25, datetime(1600000000 + i * 37, "
                    "'unixepoch'), printf('%.*c', 20 + i % 180, 'x') FROM s");
    }

    void insertStep(long long rows) {
        std::printf("Insert step into an empty table, %lld rows, SQLite alias -> PostgreSQL alias\n", rows);
        double engine = 0;
        double native = 0;
        for (int round = 0; round < 2; ++round) {
            freshTarget();
            zelk::ParsedSyncPair pair;
            const double prepared = bench::secondsOf([&] { pair = prepare(); });
            zelk::TransferCounts counts;
            const double step = bench::secondsOf([&] {
                zelk::NativeTransfer(*engine_, *engine_, *engine_)
                    .Run({"Insert", zelk::ExpandTemplate(statements::kReadSourceRows, pair),
                          zelk::ExpandTemplate(statements::kInsertTargetRow, pair), "", ""},
                         pair.sourceTable, pair.targetTable, counts);
            });
            std::printf("  preparation of the pair (two probes): %.1f ms\n", prepared * 1000);
            bench::printRate("engine: preparation and native transfer step", counts.ok, prepared + step);
            if (counts.ok != rows) throw std::runtime_error("not every row arrived");
            const double bare = nativeTransfer(rows);
            bench::printRate("native library TransferData alone", rows, bare);
            engine += prepared + step;
            native += bare;
        }
        std::printf("  the engine's step adds %.1f%% to the native transfer (two rounds)\n",
                    100.0 * (engine - native) / native);
        const double copy = bench::secondsOf([&] { copyThroughCsv(); });
        bench::printRate("sqlite3 -csv export, then psql \\copy", rows, copy);
        std::printf("\n");
    }

    void synchronisingTransfer(long long rows, int rounds) {
        std::printf(
            "TransferData, inserts and updates, of %lld rows: SQLite alias -> PostgreSQL alias holding them "
            "with 10%% changed and 0.1%% missing\n",
            rows);
        // The target is made by psql, so that the peak memory below is TransferData's.
        const ChangedTarget changed = changedTarget();
        if (rows > zelk::kLargeSideRows) showRefusalOfWholeTable();
        const long memoryBefore = bench::peakMegabytes();
        const double synchronised = synchronise(rows, changed);
        std::printf("  peak memory %ld MB before, %ld MB after\n", memoryBefore, bench::peakMegabytes());

        // The same work by the tools: the changed target again, then every source row through
        // sqlite3 -csv and psql \copy into a temporary table, the changed rows updated in every
        // column and the missing ones inserted in one transaction.
        changedTarget();
        settleServer();
        const double pipeline = bench::secondsOf([&] { copyUpdateInsertPipeline(""); });
        bench::printRate("sqlite3 -csv, psql \\copy, UPDATE ... FROM, INSERT ... SELECT", rows, pipeline);
        checkTargetEqualsSource();

        const double native = nativeTransfer(rows);
        bench::printRate("native library TransferData into an empty table", rows, native);
        std::printf("  peak memory after it: %ld MB\n", bench::peakMegabytes());
        pgloaderCopy(rows);

        std::vector<double> ratios{synchronised / native};
        for (int round = 2; round <= rounds; ++round) ratios.push_back(nextRoundsRatio(rows, round));
        printRatios(ratios);
        std::printf("  TransferData runs at %.2f of the rate of the psql pipeline (goal: at least 0.5)\n\n",
                    pipeline / synchronised);
    }

    // The classification's walk of one slice alone, as TransferData walks it: each side read
    // in key order (the target ahead on a thread of its own), then both sides merged with the
    // rows routed nowhere, then merged into the classification tables of an update and insert.
    void mergeWalk() {
        std::printf("Classification walk of one slice of %lld keys, SQLite alias against PostgreSQL alias\n",
                    static_cast<long long>(zelk::kLargeSideRows));
        changeTarget();
        std::string source = kSourceDefinition + " on id > 0 and id <= " + std::to_string(zelk::kLargeSideRows);
        std::string target = kTargetDefinition + " on id > 0 and id <= " + std::to_string(zelk::kLargeSideRows);
        bool longColumns = true;
        zelk::ParsedSyncPair pair =
            zelk::SyncPreparation(*engine_, *engine_, *engine_).PrepareSyncDefinitions(source, target, longColumns);
        pair.classTableSuffix = "_bench_walk";
        const zelk::SideConnection sourceSide = zelk::ConnectSide(*engine_, *engine_, pair.sourceTable);
        const zelk::SideConnection targetSide = zelk::ConnectSide(*engine_, *engine_, pair.targetTable);
        const auto read = [&](const zelk::SideConnection& side, const zelk::SideConnection& other,
                              zelk::SyncSide which) {
            return zelk::ReadSideInKeyOrder(*engine_, side, pair, which, zelk::SideColumns::All,
                                            zelk::FetchingFor(*engine_, side, other));
        };
        for (int round = 0; round < 2; ++round) {
            for (const zelk::SyncSide which : {zelk::SyncSide::Source, zelk::SyncSide::Target}) {
                const bool isSource = which == zelk::SyncSide::Source;
                long long rows = 0;
                const double seconds = bench::secondsOf([&] {
                    const auto side =
                        isSource ? read(sourceSide, targetSide, which) : read(targetSide, sourceSide, which);
                    for (; !side->atEnd(); side->advance()) ++rows;
                });
                bench::printRate(isSource ? "  the source side read in key order"
                                          : "  the target side read in key order (by COPY where it can)",
                                 rows, seconds);
            }
            // The reference of the target's read: the same statement through psqlODBC.
            long long driverRows = 0;
            const double throughDriver = bench::secondsOf([&] {
                const auto cursor = targetSide.connection->openForwardCursor(
                    zelk::SideRowsStatement(targetSide, pair, zelk::SyncSide::Target) +
                    zelk::KeyOrderClause(targetSide, pair, zelk::SyncSide::Target));
                while (cursor->moveNext()) ++driverRows;
            });
            bench::printRate("  the target side read in key order through psqlODBC", driverRows, throughDriver);
            NoRows nowhere;
            const double walked = bench::secondsOf([&] {
                const auto sourceRows = read(sourceSide, targetSide, zelk::SyncSide::Source);
                const auto targetRows = read(targetSide, sourceSide, zelk::SyncSide::Target);
                zelk::MergePass(nowhere, *sourceRows, *targetRows, pair, true, zelk::kConvertTarget);
            });
            bench::printRate("  both sides walked and compared, rows kept nowhere", zelk::kLargeSideRows, walked);
            const double classified = bench::secondsOf([&] {
                const auto sourceRows = read(sourceSide, targetSide, zelk::SyncSide::Source);
                const auto targetRows = read(targetSide, sourceSide, zelk::SyncSide::Target);
                zelk::MergePass(*engine_, *sourceRows, *targetRows, pair,
                                zelk::ClassTableMaskFor(zelk::kTaskInsert | zelk::kTaskUpdate), zelk::kConvertTarget);
            });
            bench::printRate("  walked into the classification tables of an update and insert", zelk::kLargeSideRows,
                             classified);
            const double dropped =
                bench::secondsOf([&] { zelk::ClassTables(*engine_).DropClassTables(pair.classTableSuffix); });
            std::printf(
                "  the run's classification tables dropped, %d other tables in the application database: "
                "%.1f ms\n",
                round == 0 ? 0 : kOtherTables, dropped * 1000);
            tableLookUp(round == 0 ? 0 : kOtherTables);
            // The second round finds the application database as a user's may be, full of tables.
            if (round == 0) otherAppDbTables("CREATE TABLE", " (id INTEGER)");
        }
        otherAppDbTables("DROP TABLE", "");
        std::printf("\n");
    }

    static constexpr int kOtherTables = 1000;

    // The look-up that precedes every table a run makes in the application database (a name
    // that is not there), beside SQLite's own look-up of the name in its catalogue.
    void tableLookUp(int otherTables) {
        constexpr int kLookUps = 50;
        const std::string name = "BENCH_SYNC_NO_SUCH_TABLE";
        bool found = false;
        const double engine = bench::secondsOf([&] {
            for (int i = 0; i < kLookUps; ++i) found = engine_->TableExists("[zelk_default_dbalias]." + name) || found;
        });
        const auto appDb = engine_->Shared().AppDbConnection();
        const double catalogue = bench::secondsOf([&] {
            for (int i = 0; i < kLookUps; ++i)
                appDb->execute("SELECT count(*) FROM sqlite_schema WHERE name = '" + name + "' COLLATE NOCASE")
                    ->close();
        });
        if (found) throw std::runtime_error("a table that is not there was found");
        std::printf(
            "  a table name looked up, %d other tables: engine's TableExists %.2f ms, SQLite's catalogue "
            "read %.2f ms\n",
            otherTables, engine * 1000 / kLookUps, catalogue * 1000 / kLookUps);
    }

    void otherAppDbTables(const std::string& verb, const std::string& rest) {
        const auto appDb = engine_->Shared().AppDbConnection();
        appDb->execute("BEGIN", nullptr, ado::adExecuteNoRecords);
        for (int i = 0; i < kOtherTables; ++i)
            appDb->execute(verb + " bench_other_" + std::to_string(i) + rest, nullptr, ado::adExecuteNoRecords);
        appDb->execute("COMMIT", nullptr, ado::adExecuteNoRecords);
    }

    void keyedUpdateStep(long long keys) {
        std::printf("Key-driven update step, %lld keys listed in the application database\n", keys);
        const auto appDb = engine_->Shared().AppDbConnection();
        const std::string count = std::to_string(keys);
        appDb->execute("DROP TABLE IF EXISTS SourceLikeKey", nullptr, ado::adExecuteNoRecords);
        appDb->execute("CREATE TABLE SourceLikeKey (id INTEGER)", nullptr, ado::adExecuteNoRecords);
        appDb->execute(
            "INSERT INTO SourceLikeKey WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
            "WHERE i < " +
                count + ") SELECT i * 7 FROM s",
            nullptr, ado::adExecuteNoRecords);
        const std::string changedRows = " WHERE id % 7 = 0 AND id <= " + std::to_string(keys * 7);
        execute(lite_, "UPDATE bench_sync_source SET name = 'changed-' || id" + changedRows);
        // Each road below starts from a target without the changes and must bring every one.
        const auto unchangedTarget = [&] {
            execute(pg_, "UPDATE bench_sync_target SET name = 'name-' || id" + changedRows);
        };
        const auto checkChanged = [&] {
            const std::string listed = bench::shellOutput(
                servers_.psql() + " -At -c \"SELECT count(*) FROM bench_sync_target WHERE name LIKE 'changed-%'\"");
            if (listed != count) throw std::runtime_error("the updates reached " + listed + " rows");
        };
        const zelk::ParsedSyncPair pair = prepare();
        unchangedTarget();

        zelk::TransferCounts counts;
        zelk::NativeTransfer transfer(*engine_, *engine_, *engine_);
        const double keyed = bench::secondsOf([&] {
            transfer.Run({"Update", zelk::ExpandTemplate(statements::kReadSourceValuesByKey, pair),
                          zelk::ExpandTemplate(statements::kUpdateTargetRow, pair), "",
                          zelk::ExpandTemplate(statements::kSourceLikeKeyList, pair)},
                         pair.sourceTable, pair.targetTable, counts);
        });
        bench::printRate("engine: read by key on the source, update on the target", counts.ok, keyed);
        checkChanged();
        unchangedTarget();

        // The classified road: the changed rows already in the application database, in a table
        // of the column types the classification gives it (CREATE TABLE ... AS would declare
        // TEXT, a long column, which no bulk road takes).
        appDb->execute("DROP TABLE IF EXISTS SourceUnlikeAll", nullptr, ado::adExecuteNoRecords);
        appDb->execute("ATTACH DATABASE '" + liteFile_ + "' AS lite", nullptr, ado::adExecuteNoRecords);
        appDb->execute(std::string("CREATE TABLE SourceUnlikeAll ") + kTable, nullptr, ado::adExecuteNoRecords);
        appDb->execute(
            "INSERT INTO SourceUnlikeAll SELECT * FROM lite.bench_sync_source WHERE id IN "
            "(SELECT id FROM SourceLikeKey)",
            nullptr, ado::adExecuteNoRecords);
        appDb->execute("DETACH DATABASE lite", nullptr, ado::adExecuteNoRecords);
        std::string write = zelk::ExpandTemplate(statements::kUpdateTargetRow, pair);
        std::string read = zelk::ExpandTemplate(statements::kSourceUnlikeValues, pair);
        std::int32_t arrays = 0;
        const double classified = bench::secondsOf([&] { arrays = engine_->FastTransferRows(write, read, "pg"); });
        bench::printRate("engine: rows of the application database, by sets", arrays, classified);
        checkChanged();
        unchangedTarget();

        const double update = bench::secondsOf([&] { copyUpdateInsertPipeline(changedRows); });
        checkChanged();
        bench::printRate("sqlite3 -csv, psql \\copy, UPDATE ... FROM, INSERT ... SELECT", keys, update);
        std::printf("  every road's target checked\n\n");
    }

    // The source's rows into an empty target: sqlite3's CSV export, then psql \copy.
    void copyThroughCsv() {
        freshTarget();
        const std::string csv = servers_.folder + "/bench_sync.csv";
        bench::runShell("sqlite3 -csv '" + liteFile_ +
                        "' 'SELECT id, name, amount, stamp, note FROM bench_sync_source' > '" + csv + "'");
        bench::runShell(servers_.psql() + " -c \"\\copy bench_sync_target FROM '" + csv + "' CSV\"");
    }

private:
    struct ChangedTarget {
        std::int32_t rows = 0;     // with other values than the source's
        std::int32_t missing = 0;  // the source's rows that the target lacks
    };

    struct SyncCounts {
        std::int32_t updated = 0;
        std::int32_t inserted = 0;
    };

    // One more round of TransferData and the native transfer, every other one with the native
    // transfer first, so that neither road always runs on the server the other left behind.
    double nextRoundsRatio(long long rows, int round) {
        double synchronised = 0, native = 0;
        if (round % 2 == 0) native = nativeTransfer(rows);
        const ChangedTarget changed = changedTarget();
        synchronised = synchronise(rows, changed);
        if (round % 2 != 0) native = nativeTransfer(rows);
        std::printf("  round %d: TransferData %.2f s, native transfer into an empty table %.2f s: %.2f\n", round,
                    synchronised, native, synchronised / native);
        return synchronised / native;
    }

    static void printRatios(std::vector<double> ratios) {
        if (ratios.size() == 1) {
            std::printf("  TransferData takes %.2f times the native transfer's time (goal: at most 1.3)\n", ratios[0]);
            return;
        }
        std::string each;
        for (double ratio : ratios) {
            char text[16];
            std::snprintf(text, sizeof text, "%s%.2f", each.empty() ? "" : ", ", ratio);
            each += text;
        }
        std::sort(ratios.begin(), ratios.end());
        const std::size_t middle = ratios.size() / 2;
        const double median = ratios.size() % 2 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
        std::printf(
            "  TransferData takes %.2f times the native transfer's time, the median of %zu rounds (%s; "
            "goal: at most 1.3)\n",
            median, ratios.size(), each.c_str());
    }

    // TransferData of every source row in slices of the most keys one run classifies, its
    // counts and the target checked; its seconds.
    double synchronise(long long rows, const ChangedTarget& changed) {
        const long long slices = (rows + zelk::kLargeSideRows - 1) / zelk::kLargeSideRows;
        std::int32_t updated = 0, inserted = 0;
        settleServer();
        const double synchronised = bench::secondsOf([&] {
            for (long long slice = 0; slice < slices; ++slice) {
                const SyncCounts counts =
                    transferSlice(slice * zelk::kLargeSideRows, (slice + 1) * zelk::kLargeSideRows);
                updated += counts.updated;
                inserted += counts.inserted;
            }
        });
        const std::string what = "engine: ITarnwick.TransferData, " + std::to_string(slices) +
                                 (slices == 1 ? " run" : " runs of a filtered slice");
        bench::printRate(what.c_str(), rows, synchronised);
        std::printf("  %d rows updated, %d inserted\n", updated, inserted);
        if (updated != changed.rows || inserted != changed.missing)
            throw std::runtime_error("TransferData reported " + std::to_string(updated) + " updated and " +
                                     std::to_string(inserted) + " inserted rows, expected " +
                                     std::to_string(changed.rows) + " and " + std::to_string(changed.missing));
        checkTargetEqualsSource();
        return synchronised;
    }

    // Counts the rows a walk routes and keeps none of them.
    struct NoRows final : zelk::ClassifiedRows {
        long long routed = 0;
        void Open(const std::vector<ado::FieldInfo>&, const std::vector<ado::FieldInfo>&,
                  const zelk::ParsedSyncPair&) override {
            routed = 0;
        }
        void RouteRow(zelk::RowClass, const zelk::SideRows&) override { ++routed; }
        void Dump() override {}
        void Release(bool) noexcept override {}
    };

    // TransferData, inserts and updates, of the rows whose key lies in (after, upTo].
    SyncCounts transferSlice(long long after, long long upTo) {
        const std::string filter = " on id > " + std::to_string(after) + " and id <= " + std::to_string(upTo);
        std::int32_t task = zelk::kTaskInsert | zelk::kTaskUpdate;
        SyncCounts counts;
        std::int32_t deleted = 0;
        engine_->TransferData(kSourceDefinition + filter, kTargetDefinition + filter, task, counts.updated,
                              counts.inserted, deleted);
        return counts;
    }

    // The engine classifies at most kLargeSideRows rows a side in one run and asks for a
    // filter beyond: the whole table's run, refused, and the time the refusal takes.
    void showRefusalOfWholeTable() {
        std::int32_t task = zelk::kTaskInsert | zelk::kTaskUpdate;
        std::int32_t updated = 0, inserted = 0, deleted = 0;
        std::string refusal = "none";
        const double seconds = bench::secondsOf([&] {
            try {
                engine_->TransferData(kSourceDefinition, kTargetDefinition, task, updated, inserted, deleted);
            } catch (const automation::EngineError& error) {
                refusal = error.description();
            }
        });
        std::printf("  one run of the whole table: refused after %.2f s (\"%s\"), so one run per %lld keys\n", seconds,
                    refusal.c_str(), static_cast<long long>(zelk::kLargeSideRows));
        if (refusal == "none") throw std::runtime_error("the whole table's run was not refused");
    }

    // The native library's transfer of every source row into an empty target; its seconds.
    double nativeTransfer(long long rows) {
        freshTarget();
        settleServer();
        std::int32_t ok = 0, failed = 0;
        const double seconds = bench::secondsOf([&] {
            TransferData("INSERT INTO bench_sync_target (id, name, amount, stamp, note) VALUES (?, ?, ?, ?, ?)", pg_,
                         "SELECT id, name, amount, stamp, note FROM bench_sync_source", lite_, &ok, &failed);
        });
        if (ok != rows) throw std::runtime_error("the native transfer wrote " + std::to_string(ok) + " rows");
        return seconds;
    }

    // Every tenth target row changed and every thousandth one removed, the two apart.
    ChangedTarget changeTarget() {
        ChangedTarget changed;
        changed.rows = execute(pg_,
                               "UPDATE bench_sync_target SET name = 'changed-' || id, amount = amount + 1, "
                               "note = note || 'y' WHERE id % 10 = 3");
        changed.missing = execute(pg_, "DELETE FROM bench_sync_target WHERE id % 1000 = 7");
        execute(pg_, "VACUUM ANALYZE bench_sync_target");
        return changed;
    }

    // What a user would script instead: the source rows (all, or those the condition keeps)
    // exported by sqlite3 -csv, copied by psql \copy into a temporary table, then in one
    // transaction every column of the rows that differ updated and the missing rows inserted.
    void copyUpdateInsertPipeline(const std::string& condition) {
        const std::string csv = servers_.folder + "/bench_sync_pipeline.csv";
        bench::runShell("sqlite3 -csv '" + liteFile_ +
                        "' 'SELECT id, name, amount, stamp, note FROM bench_sync_source" + condition + "' > '" + csv +
                        "'");
        const std::string script = servers_.folder + "/bench_sync_pipeline.sql";
        std::ofstream(script)
            << "BEGIN;\n"
            << "CREATE TEMP TABLE incoming (LIKE bench_sync_target) ON COMMIT DROP;\n"
            << "\\copy incoming FROM '" << csv << "' CSV\n"
            << "UPDATE bench_sync_target t SET name = i.name, amount = i.amount, stamp = i.stamp, note = i.note "
               "FROM incoming i WHERE t.id = i.id AND "
               "(t.name, t.amount, t.stamp, t.note) IS DISTINCT FROM (i.name, i.amount, i.stamp, i.note);\n"
            << "INSERT INTO bench_sync_target SELECT i.* FROM incoming i "
               "WHERE NOT EXISTS (SELECT 1 FROM bench_sync_target t WHERE t.id = i.id);\n"
            << "COMMIT;\n";
        bench::runShell(servers_.psql() + " -v ON_ERROR_STOP=1 -f '" + script + "' >/dev/null");
    }

    void checkTargetEqualsSource() {
        const std::string source =
            bench::shellOutput("sqlite3 '" + liteFile_ + "' '" + kChecksum + "bench_sync_source'");
        const std::string target = bench::shellOutput(servers_.psql() + " -At -c '" + kChecksum + "bench_sync_target'");
        std::printf(
            "  target checked against the source: %s (rows, sums of id, id * length(name), amount * 100, "
            "length(note), latest stamp)\n",
            target.c_str());
        if (source != target) throw std::runtime_error("the target differs from the source: " + source);
    }

    // pgloader's copy of the SQLite table into a new PostgreSQL table of the same name. A
    // pgloader that cannot run is reported, and the run goes on.
    void pgloaderCopy(long long rows) {
        if (std::system("command -v pgloader > /dev/null") != 0) {
            std::printf("  pgloader cannot run: it is not installed\n");
            return;
        }
        const std::string commands = servers_.folder + "/bench_sync.load";
        const std::string log = servers_.folder + "/bench_sync_pgloader.log";
        std::ofstream(commands) << "LOAD DATABASE FROM sqlite://" << liteFile_ << " INTO postgresql://"
                                << servers_.pgUser << ":" << servers_.pgPassword << "@127.0.0.1:" << servers_.pgPort
                                << "/" << servers_.pgDatabase << "\n"
                                << "WITH include drop, create tables, create indexes\n"
                                << "INCLUDING ONLY TABLE NAMES LIKE 'bench_sync_source';\n";
        int status = 0;
        const double seconds = bench::secondsOf(
            [&] { status = std::system(("pgloader '" + commands + "' > '" + log + "' 2>&1").c_str()); });
        const std::string copied =
            status == 0 ? bench::shellOutput(servers_.psql() + " -At -c 'SELECT count(*) FROM bench_sync_source'") : "";
        if (status != 0 || copied != std::to_string(rows)) {
            std::printf("  pgloader cannot run (status %d, %s rows copied); the end of its output:\n", status,
                        copied.empty() ? "no" : copied.c_str());
            std::printf("%s\n", bench::shellOutput("tail -n 5 '" + log + "' | sed 's/^/    /'").c_str());
            return;
        }
        bench::printRate("pgloader, SQLite file -> PostgreSQL (table created)", rows, seconds);
        ExecuteDirect(pg_, "DROP TABLE bench_sync_source");
    }

    // The rows that the statement touched.
    static std::int32_t execute(std::int32_t connection, const std::string& sql) {
        const std::int32_t rows = ExecuteDirect(connection, sql.c_str());
        if (rows < 0) throw std::runtime_error("failed: " + sql.substr(0, 80));
        return rows;
    }

    // The source's rows copied into a fresh target by psql, then changed.
    ChangedTarget changedTarget() {
        copyThroughCsv();
        return changeTarget();
    }

    // A checkpoint before each timed road, so that none pays for the write-ahead log that the
    // road before it left.
    void settleServer() { execute(pg_, "CHECKPOINT"); }

    void freshTarget() {
        ExecuteDirect(pg_, "DROP TABLE bench_sync_target");
        execute(pg_, std::string("CREATE TABLE bench_sync_target ") + kTable);
    }

    zelk::ParsedSyncPair prepare() {
        std::string source = kSourceDefinition;
        std::string target = kTargetDefinition;
        bool longColumns = true;
        return zelk::SyncPreparation(*engine_, *engine_, *engine_).PrepareSyncDefinitions(source, target, longColumns);
    }

    const bench::TestServers& servers_;
    std::string liteFile_;
    std::shared_ptr<zelk::Tarnwick> engine_;
    std::int32_t pg_ = -1;
    std::int32_t lite_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
        const long long keys = argc > 2 ? std::atoll(argv[2]) : 100000;
        // SECTIONS, a comma-separated choice of "sync", "walk", "insert" and "keys", runs only those.
        const std::string sections = argc > 3 ? argv[3] : "sync,walk,insert,keys";
        // ROUNDS (default 1) runs TransferData and the native transfer that many times in turns
        // and sets the median of their ratios against the goal.
        const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 1;
        const auto runs = [&](const char* section) { return sections.find(section) != std::string::npos; };
        const bench::TestServers servers;
        const std::string liteFile = bench::freshEngineHome(servers, "sync-bench-home", "bench_source.sqlite");

        Bench bench(servers, liteFile);
        bench.fill(rows);
        if (runs("sync")) bench.synchronisingTransfer(rows, rounds);
        if (runs("walk")) {
            if (!runs("sync")) bench.copyThroughCsv();
            bench.mergeWalk();
        }
        if (runs("insert")) bench.insertStep(rows);
        if (runs("keys")) {
            if (!runs("sync")) bench.copyThroughCsv();
            bench.keyedUpdateStep(keys);
        }
        return 0;
    } catch (const automation::EngineError& error) {
        std::fprintf(stderr, "sync_bench: %s\n", error.description().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sync_bench: %s\n", error.what());
    }
    return 1;
}
