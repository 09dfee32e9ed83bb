// The row classification beside what a user would run instead, measured in the same run on
// the private test servers (bench/classify/run.sh): a source table of ROWS rows and a target
// that differs from it in 1% of its rows, lacks 0.5% of them and holds 0.5% more.
//  - SQLite against SQLite (two database files as aliases): the merge classification of a
//    comparison, beside sqldiff on the same two files; first on a tenth of the rows (by a
//    filter), then on all, with the process's peak memory after each;
//  - PostgreSQL against MariaDB, the same rows: the merge classification beside bare ODBC
//    block reads of both tables in key order, the least that any client-side comparison does.

#include "bare_odbc.h"
#include "bench_services.h"
#include "facade/engine_shared.h"
#include "facade/tarnwick.h"
#include "sync/class_tables.h"
#include "sync/row_classification.h"
#include "sync/sync_preparation.h"

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// Appended to the table name on both sides, so that the two definitions list the same columns in
// the same order.
const char* const kColumns = "(*id, name, amount, stamp)";

void print(const char* what, long long rows, double seconds) {
    std::printf("  %-62s %9lld rows %8.2f s %10.0f rows/s\n", what, rows, seconds,
                seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
}

// Runs one or more statements on a connection of its own and throws on the first failure. The
// connection is closed before returning, so the next call or the engine finds the file free.
void sqlite(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + file);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // Copied before sqlite3_free releases the message, because the text is needed for the
    // exception after the connection is closed.
    const std::string error = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error(error);
}

// The source, and the target made from it: every 100th row changed (id % 100 = 1), every
// 200th row left out (id % 200 = 0), rows/200 rows added after the last.
void makeFiles(const std::string& source, const std::string& target, long long rows) {
    // With 1,000 rows, ids 1, 101 and so on to 901 are changed, 200, 400 and so on to 1000 are
    // left out, and 1001 to 1005 are added. No id is both changed and left out. The counts that
    // classify expects need a multiple of 1,000: 1,050 rows would hold 11 changed ids where rows /
    // 100 gives 10.
    const std::string n = std::to_string(rows);
    sqlite(source,
           "CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(40), amount NUMERIC(12,2), stamp TIMESTAMP);"
           "INSERT INTO t WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
               n +
               ") SELECT i, 'name-' || i, (i % 100000) * 1.25, datetime(1600000000 + i * 37, 'unixepoch') "
               "FROM s;");
    // The source file is attached to the target's connection, so the rows are copied inside SQLite
    // without passing through this program.
    sqlite(target,
           "ATTACH '" + source +
               "' AS a;"
               "CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(40), amount NUMERIC(12,2), stamp TIMESTAMP);"
               "INSERT INTO t SELECT id, CASE WHEN id % 100 = 1 THEN name || '!' ELSE name END, amount, stamp "
               "FROM a.t WHERE id % 200 <> 0;"
               "INSERT INTO t WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
               std::to_string(rows / 200) + ") SELECT " + n +
               " + i, 'added-' || i, 2.5, "
               "'2021-01-01 00:00:00' FROM s;");
}

// Runs the two comparisons and keeps what the second needs from the first. sqliteAgainstSqlite
// makes the database files and the engine; postgresAgainstMariaDb exports those files and adds its
// aliases to that engine, so it must run second. The servers are held by reference and must
// outlive the object.
class Bench {
public:
    Bench(const bench::TestServers& servers, long long rows) : servers_(servers), rows_(rows) {}

    void sqliteAgainstSqlite() {
        const long long rows = rows_;
        const std::string source = bench::freshEngineHome(servers_, "classify_bench", "source.db");
        // The last 9 characters are the name source.db, so cutting them leaves the folder with its
        // slash. A different file name needs a different length here and at the sqldiff file
        // below.
        const std::string target = source.substr(0, source.size() - 9) + "target.db";
        makeFiles(source, target, rows);
        engine_ = std::make_shared<zelk::Tarnwick>();
        engine_->AddDbAlias("src", source, "", "", "");
        engine_->AddDbAlias("tgt", target, "", "", "");
        std::printf("SQLite against SQLite, %lld rows a side (1%% changed, 0.5%% new, 0.5%% missing)\n", rows);
        std::printf("  peak memory before: %ld MB\n", bench::peakMegabytes());
        // The smaller part goes first because peak memory only rises: after the full pass, a
        // smaller one could no longer show its own need.
        for (const long long part : {rows / 10, rows}) {
            // The limit applies to both sides. It also shuts out the rows added to the target,
            // whose ids lie above the full row count.
            const std::string filter = part < rows ? " on id <= " + std::to_string(part) : "";
            const double seconds =
                classify("[src].t" + std::string(kColumns) + filter, "[tgt].t" + std::string(kColumns) + filter, part);
            const std::string what = "engine: merge classification of " + std::to_string(part) + " rows a side";
            print(what.c_str(), 2 * part, seconds);
            std::printf("  peak memory after: %ld MB\n", bench::peakMegabytes());
        }
        const std::string differences = source.substr(0, source.size() - 9) + "sqldiff.sql";
        const double sqldiff = bench::secondsOf(
            [&] { bench::runShell("sqldiff --table t '" + source + "' '" + target + "' > '" + differences + "'"); });
        // Its statements read back and counted: one per row that is not in both files alike.
        long long statements = 0;
        for (const char* verb : {"UPDATE ", "INSERT ", "DELETE "})
            statements += bench::countInOutput("cat '" + differences + "'", verb);
        // With 1,000,000 rows this is 10,000 changed, 5,000 missing and 5,000 added, 20,000 in
        // all. A different number of statements is reported in the output but does not stop the
        // run.
        const long long expected = rows / 100 + rows / 200 + rows / 200;
        print("sqldiff --table t, the same two files", 2 * rows, sqldiff);
        std::printf("  sqldiff's statements: %lld (%s)\n", statements,
                    statements == expected ? "one per differing, new and missing row" : "rows missing!");
        // By now last_ holds the time of the full pass, which covers the same rows as sqldiff.
        std::printf("  the classification takes %.2f times sqldiff's time\n\n", last_ / sqldiff);
        sourceFile_ = source;
        targetFile_ = target;
    }

    void postgresAgainstMariaDb() {
        const long long rows = rows_;
        // Tested before any table is made on either server.
        if (servers_.mariaDsn.empty()) throw std::runtime_error("the MariaDB test server is not running");
        std::printf("PostgreSQL against MariaDB, the same rows\n");
        const std::string folder = servers_.folder + "/classify_bench";
        // The rows are exported from the SQLite files rather than generated again, so both servers
        // receive the very rows of the first comparison and the same class counts apply.
        bench::runShell("sqlite3 -csv '" + sourceFile_ + "' 'SELECT * FROM t' > '" + folder + "/source.csv'");
        bench::runShell("sqlite3 -csv '" + targetFile_ + "' 'SELECT * FROM t' > '" + folder + "/target.csv'");
        bench::runShell(servers_.psql("DROP TABLE IF EXISTS classify_source"));
        bench::runShell(
            servers_.psql("CREATE TABLE classify_source (id INTEGER PRIMARY KEY, name VARCHAR(40), "
                          "amount NUMERIC(12,2), stamp TIMESTAMP)"));
        // The psql command \copy reads the file on the client's side, so the server needs no
        // access to the folder.
        bench::runShell(servers_.psql() + " -c \"\\copy classify_source FROM '" + folder + "/source.csv' CSV\"");
        bench::runShell(servers_.mariadb("DROP TABLE IF EXISTS classify_target"));
        // DATETIME keeps the stamp as written, whereas a MariaDB TIMESTAMP is converted through
        // the session's time zone and could then differ from the PostgreSQL side.
        bench::runShell(
            servers_.mariadb("CREATE TABLE classify_target (id INTEGER PRIMARY KEY, name VARCHAR(40), "
                             "amount NUMERIC(12,2), stamp DATETIME)"));
        // LOCAL makes the client read the file. The enclosing quote is declared because sqlite3
        // -csv puts double quotes around some of the values; without it they would become part of
        // the data.
        bench::runShell(servers_.mariadb("LOAD DATA LOCAL INFILE '" + folder +
                                         "/target.csv' INTO TABLE classify_target FIELDS TERMINATED BY ',' "
                                         "OPTIONALLY ENCLOSED BY '\\\"'"));
        engine_->AddDbAlias("pg", "", servers_.pgDsn, servers_.pgUser, servers_.pgPassword);
        engine_->AddDbAlias("maria", "", servers_.mariaDsn, servers_.mariaUser, servers_.mariaPassword);
        const double seconds = classify("[pg].classify_source" + std::string(kColumns),
                                        "[maria].classify_target" + std::string(kColumns), rows);
        print("engine: merge classification", 2 * rows, seconds);
        std::printf("  peak memory after: %ld MB\n", bench::peakMegabytes());
        long long read = 0;
        // Reads the two tables one after the other and adds up their rows. The target lost as many
        // rows as it gained, so the sum should equal twice the row count, the figure used for the
        // engine's line.
        const double bare = bench::secondsOf([&] {
            read = bench::bareTextBlockRead(servers_.pgOdbc(),
                                            "SELECT id, name, amount, stamp FROM classify_source ORDER BY id", 4) +
                   bench::bareTextBlockRead(servers_.mariaOdbc(),
                                            "SELECT id, name, amount, stamp FROM classify_target ORDER BY id", 4);
        });
        print("bare ODBC block reads of both tables in key order", read, bare);
        std::printf("  the classification takes %.2f times the bare reads' time\n", seconds / bare);
        // Reached only when everything above succeeded. Tables left by a failed run are removed by
        // the DROP TABLE IF EXISTS of the next one.
        bench::runShell(servers_.psql("DROP TABLE classify_source"));
        bench::runShell(servers_.mariadb("DROP TABLE classify_target"));
    }

private:
    // The classification of a comparison; its classes are checked against how the rows were made.
    double classify(std::string source, std::string target, long long rows) {
        bool longColumns = false;
        const zelk::ParsedSyncPair pair =
            zelk::SyncPreparation(*engine_, *engine_, *engine_).PrepareSyncDefinitions(source, target, longColumns);
        zelk::RowClassification classification(*engine_, *engine_);
        // The class tables of an earlier pass are dropped first, so that the counts read below
        // come from this pass alone.
        classification.Tables().DropClassTables();
        const zelk::ClassTableMask mask = zelk::ClassTableMaskFor(zelk::kTaskCompare);
        // Only the merge itself is timed; preparing the definitions, dropping the tables and
        // counting the classes stay outside.
        last_ = bench::secondsOf([&] { classification.ClassifyByMerge(pair, mask); });
        const zelk::ClassTableCounts counts = classification.Tables().Counts(mask);
        // Added rows are expected only in the full pass, since the filter of a partial pass
        // excludes them.
        const long long added = rows == rows_ ? rows / 200 : 0;
        // With 1,000,000 rows in all, the pass over 100,000 must find 500 source-only, no
        // target-only and 1,000 differing rows; the full pass must find 5,000, 5,000 and 10,000.
        // Anything else ends the benchmark, so no time is printed for a wrong classification.
        if (counts.sourceOnly != rows / 200 || counts.targetOnly != added || counts.differing != rows / 100)
            throw std::runtime_error("unexpected classes: " + std::to_string(counts.sourceOnly) + " source-only, " +
                                     std::to_string(counts.targetOnly) + " target-only, " +
                                     std::to_string(counts.differing) + " differing");
        return last_;
    }

    const bench::TestServers& servers_;
    long long rows_;
    std::shared_ptr<zelk::Tarnwick> engine_;
    std::string sourceFile_;
    std::string targetFile_;
    // Seconds of the latest classify call, overwritten by the next one.
    double last_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    try {
        // A first argument that is not a number makes stoll throw, which the handler below turns
        // into a message and exit code 1.
        const long long rows = argc > 1 ? std::stoll(argv[1]) : 1000000;
        const bench::TestServers servers;
        Bench bench(servers, rows);
        bench.sqliteAgainstSqlite();
        // The word sqlite as second argument stops after the first comparison, so the database
        // servers are not needed for it; any other word is ignored.
        if (argc <= 2 || std::string(argv[2]) != "sqlite") bench.postgresAgainstMariaDb();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "classify_bench: %s\n", error.what());
        return 1;
    }
}
