// The synchronisation's native transfer road beside what a user would do instead, measured in
// the same run on the private test servers (bench/sync/run.sh):
//  - the insert step into an empty PostgreSQL table of ROWS rows of a SQLite alias (the
//    preparation of the pair with its probes, then the step), beside the native library's
//    TransferData of the same rows and beside sqlite3's CSV export followed by psql \copy;
//  - the key-driven update step of KEYS of those rows (one read on the source per key listed
//    in the application database), beside the update of the same rows read from a table of
//    the application database in parameter arrays, and beside psql: \copy of the changed rows
//    into a temporary table and one UPDATE ... FROM.

#include "ado/connection.h"
#include "automation/engine_error.h"
#include "bare_odbc.h"
#include "bench_services.h"
#include "facade/engine_shared.h"
#include "facade/tarnwick.h"
#include "sync/native_transfer.h"
#include "sync/sync_preparation.h"
#include "sync/sync_statements.h"
#include "sync/sync_templates.h"
#include "vumo/vumo.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

namespace statements = zelk::sync_statements;

const char* const kTable =
    "(id INTEGER PRIMARY KEY, name VARCHAR(40), amount NUMERIC(12,2), stamp TIMESTAMP, note VARCHAR(200))";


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
        execute(lite_, "INSERT INTO bench_sync_source WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                       "WHERE i < " + std::to_string(rows) +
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
                zelk::NativeTransfer(*engine_).Run({"Insert", zelk::ExpandTemplate(statements::kReadSourceRows, pair),
                                                    zelk::ExpandTemplate(statements::kInsertTargetRow, pair), "", ""},
                                                   pair.sourceTable, pair.targetTable, counts);
            });
            std::printf("  preparation of the pair (two probes): %.1f ms\n", prepared * 1000);
            bench::printRate("engine: preparation and native transfer step", counts.ok, prepared + step);
            freshTarget();
            std::int32_t ok = 0, failed = 0;
            const double bare = bench::secondsOf([&] {
                TransferData("INSERT INTO bench_sync_target (id, name, amount, stamp, note) VALUES (?, ?, ?, ?, ?)", pg_,
                             "SELECT id, name, amount, stamp, note FROM bench_sync_source", lite_, &ok, &failed);
            });
            bench::printRate("native library TransferData alone", ok, bare);
            if (counts.ok != rows || ok != rows) throw std::runtime_error("not every row arrived");
            engine += prepared + step;
            native += bare;
        }
        std::printf("  the engine's step adds %.1f%% to the native transfer (two rounds)\n", 100.0 * (engine - native) / native);
        freshTarget();
        const std::string csv = servers_.folder + "/bench_sync.csv";
        const double copy = bench::secondsOf([&] {
            bench::runShell("sqlite3 -csv '" + liteFile_ + "' 'SELECT id, name, amount, stamp, note FROM bench_sync_source' > '" +
                csv + "'");
            bench::runShell(servers_.psql() + " -c \"\\copy bench_sync_target FROM '" + csv + "' CSV\"");
        });
        bench::printRate("sqlite3 -csv export, then psql \\copy", rows, copy);
        std::printf("\n");
    }

    void keyedUpdateStep(long long keys) {
        std::printf("Key-driven update step, %lld keys listed in the application database\n", keys);
        const auto appDb = engine_->Shared().AppDbConnection();
        const std::string count = std::to_string(keys);
        appDb->execute("DROP TABLE IF EXISTS SourceLikeKey", nullptr, ado::adExecuteNoRecords);
        appDb->execute("CREATE TABLE SourceLikeKey (id INTEGER)", nullptr, ado::adExecuteNoRecords);
        appDb->execute("INSERT INTO SourceLikeKey WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                       "WHERE i < " + count + ") SELECT i * 7 FROM s",
                       nullptr, ado::adExecuteNoRecords);
        execute(lite_, "UPDATE bench_sync_source SET name = 'changed-' || id WHERE id % 7 = 0 AND id <= " +
                           std::to_string(keys * 7));
        const zelk::ParsedSyncPair pair = prepare();

        zelk::TransferCounts counts;
        zelk::NativeTransfer transfer(*engine_);
        const double keyed = bench::secondsOf([&] {
            transfer.Run({"Update", zelk::ExpandTemplate(statements::kReadSourceValuesByKey, pair),
                          zelk::ExpandTemplate(statements::kUpdateTargetRow, pair), "",
                          zelk::ExpandTemplate(statements::kSourceLikeKeyList, pair)},
                         pair.sourceTable, pair.targetTable, counts);
        });
        bench::printRate("engine: read by key on the source, update on the target", counts.ok, keyed);

        // The classified road: the changed rows already in the application database.
        appDb->execute("DROP TABLE IF EXISTS SourceUnlikeAll", nullptr, ado::adExecuteNoRecords);
        appDb->execute("ATTACH DATABASE '" + liteFile_ + "' AS lite", nullptr, ado::adExecuteNoRecords);
        appDb->execute("CREATE TABLE SourceUnlikeAll AS SELECT * FROM lite.bench_sync_source WHERE id IN "
                       "(SELECT id FROM SourceLikeKey)",
                       nullptr, ado::adExecuteNoRecords);
        appDb->execute("DETACH DATABASE lite", nullptr, ado::adExecuteNoRecords);
        std::string write = zelk::ExpandTemplate(statements::kUpdateTargetRow, pair);
        std::string read = zelk::ExpandTemplate(statements::kSourceUnlikeValues, pair);
        std::int32_t arrays = 0;
        const double classified = bench::secondsOf([&] { arrays = engine_->FastTransferRows(write, read, "pg"); });
        bench::printRate("engine: rows of the application database, parameter arrays", arrays, classified);

        const std::string csv = servers_.folder + "/bench_sync_changed.csv";
        const double exported = bench::secondsOf([&] {
            bench::runShell("sqlite3 -csv '" + liteFile_ + "' 'SELECT id, name FROM bench_sync_source WHERE id % 7 = 0 AND id <= " +
                std::to_string(keys * 7) + "' > '" + csv + "'");
        });
        // \copy and UPDATE must share a session: one psql with a script.
        const std::string script = servers_.folder + "/bench_sync_update.sql";
        {
            std::FILE* file = std::fopen(script.c_str(), "w");
            std::fprintf(file,
                         "CREATE TEMP TABLE changed (id INTEGER PRIMARY KEY, name VARCHAR(40));\n"
                         "\\copy changed FROM '%s' CSV\n"
                         "UPDATE bench_sync_target t SET name = c.name FROM changed c WHERE t.id = c.id;\n",
                         csv.c_str());
            std::fclose(file);
        }
        const double update = bench::secondsOf([&] { bench::runShell(servers_.psql() + " -f '" + script + "' >/dev/null"); });
        bench::printRate("sqlite3 -csv export, psql \\copy and UPDATE ... FROM", keys, exported + update);
        std::printf("\n");
    }

private:
    static void execute(std::int32_t connection, const std::string& sql) {
        if (ExecuteDirect(connection, sql.c_str()) < 0) throw std::runtime_error("failed: " + sql.substr(0, 80));
    }

    void freshTarget() {
        ExecuteDirect(pg_, "DROP TABLE bench_sync_target");
        execute(pg_, std::string("CREATE TABLE bench_sync_target ") + kTable);
    }

    zelk::ParsedSyncPair prepare() {
        std::string source = "[lite].bench_sync_source(*id, name, amount, stamp, note)";
        std::string target = "[pg].bench_sync_target(*id, name, amount, stamp, note)";
        bool longColumns = true;
        return zelk::SyncPreparation(*engine_).PrepareSyncDefinitions(source, target, longColumns);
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
        const bench::TestServers servers;
        const std::string liteFile = bench::freshEngineHome(servers, "sync-bench-home", "bench_source.sqlite");

        Bench bench(servers, liteFile);
        bench.fill(rows);
        bench.insertStep(rows);
        bench.keyedUpdateStep(keys);
        return 0;
    } catch (const automation::EngineError& error) {
        std::fprintf(stderr, "sync_bench: %s\n", error.description().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sync_bench: %s\n", error.what());
    }
    return 1;
}
