// Reads one table of 1,000,000 rows of 5 columns (integer, varchar(40), double, date,
// varchar(40)) from PostgreSQL and from SQLite by every road a user has: a bare ODBC
// block-fetch loop, the data-access layer's recordset and forward cursor, the native
// library's rows, and the databases' own tools (psql's \copy, sqlite3 -csv). Each road runs
// in a process of its own, so that its maximum resident size is its own; the time is the best
// of five runs.
// The drivers' default settings are what users have; the roads are also measured with the
// settings that make the drivers stream (SQLite's StepAPI=1, psqlODBC's UseDeclareFetch=1).
// Run through bench/fetch/run.sh [ROWS [SOURCE]]; SOURCE (PostgreSQL or SQLite) runs that one alone.

#include "bare_odbc.h"
#include "bench_run.h"
#include "bench_services.h"
#include "fetch_roads.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using bench::Figures;
using bench::inChild;

std::string env(const char* name) { return bench::requiredEnv(name); }

// The best time of five runs (the machine may be shared), with the first run's memory.
Figures measure(const std::function<long long()>& road, bool tool = false) {
    Figures first = inChild(road, tool);
    for (int run = 0; run < 4; ++run) {
        const Figures next = inChild(road, tool);
        if (next.ok && next.seconds < first.seconds) first.seconds = next.seconds;
    }
    return first;
}

void print(const char* road, const Figures& figures, double bare) {
    if (!figures.ok) {
        std::printf("  %-58s failed\n", road);
        return;
    }
    std::printf("  %-58s %7.3f s  %9.0f rows/s  max RSS %5ld MB", road, figures.seconds, figures.rows / figures.seconds,
                figures.maxResidentKb / 1024);
    if (bare > 0) std::printf("  %.2f x bare loop", figures.seconds / bare);
    std::printf("\n");
}

long long runTool(const std::string& command, long long rows) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    return rows;
}

struct Source {
    std::string title;
    std::string odbc;       // the driver connection string with the driver's defaults
    std::string streaming;  // ... with the settings that make the driver stream
    std::string streamingNote;
    std::string native;      // what OpenDatabase takes
    std::string nativeFile;  // a desktop file that OpenDatabase opens with its own string; empty for none
    std::string tool;
    std::string toolTitle;
    std::vector<std::string> fill;
};

std::vector<Source> sources(long long rows) {
    const std::string count = std::to_string(rows);
    const std::string create =
        "CREATE TABLE fetch_rows (id INTEGER, name VARCHAR(40), amount DOUBLE PRECISION, day DATE, note VARCHAR(40))";
    const std::string pgAuth = ";UID=" + env("TARNWICK_TEST_PG_UID") + ";PWD=" + env("TARNWICK_TEST_PG_PWD");
    const std::string pgDsn = env("TARNWICK_TEST_PG_DSN");
    const std::string sqliteFile = env("TARNWICK_TEST_SQLITE_FILE");
    const std::string sqliteDsn = env("TARNWICK_TEST_SQLITE_DSN");
    return {
        {"PostgreSQL",
         "DSN=" + pgDsn + pgAuth,
         "DSN=" + pgDsn + pgAuth + ";UseDeclareFetch=1;Fetch=10000",
         "UseDeclareFetch=1;Fetch=10000",
         "dsn=" + pgDsn + ";uid=" + env("TARNWICK_TEST_PG_UID") + ";pwd=" + env("TARNWICK_TEST_PG_PWD"),
         "",
         "PGPASSWORD='" + env("TARNWICK_TEST_PG_PWD") + "' psql -q -h 127.0.0.1 -p " + env("TARNWICK_TEST_PG_PORT") +
             " -U " + env("TARNWICK_TEST_PG_UID") + " -d tarnwick -c \"\\copy (" + fetch::kSelect +
             ") TO STDOUT CSV\" > /dev/null",
         "psql \\copy (...) TO STDOUT CSV",
         {"DROP TABLE IF EXISTS fetch_rows", create,
          "INSERT INTO fetch_rows SELECT g, 'customer ' || g, g * 1.25, DATE '2020-01-01' + g % 1000, "
          "'note number ' || g % 97 FROM generate_series(1, " +
              count + ") g",
          "ANALYZE fetch_rows"}},
        {"SQLite",
         "DSN=" + sqliteDsn,
         "DSN=" + sqliteDsn + ";StepAPI=1",
         "StepAPI=1",
         "dsn=" + sqliteDsn,
         sqliteFile,
         "sqlite3 -csv '" + sqliteFile + "' '" + fetch::kSelect + "' > /dev/null",
         "sqlite3 -csv",
         {"DROP TABLE IF EXISTS fetch_rows", create,
          "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < " + count +
              ") INSERT INTO fetch_rows SELECT n, 'customer ' || n, n * 1.25, date('2020-01-01', '+' || (n % 1000) || "
              "' days'), 'note number ' || (n % 97) FROM g"}},
    };
}

void fill(const Source& source) {
    bench::OdbcConnection connection(source.odbc);
    for (const std::string& sql : source.fill) {
        bench::OdbcStatement statement(connection);
        std::string text = sql;
        statement.check(SQLExecDirect(statement.handle, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), "fill");
    }
}

std::string resultFolder() {
    char pattern[] = "/tmp/fetch-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no result folder");
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const std::string only = argc > 2 ? argv[2] : "";
    try {
        const std::string folder = resultFolder();
        for (const Source& source : sources(rows)) {
            if (!only.empty() && only != source.title) continue;
            fill(source);
            std::printf("%s: %lld rows of 5 columns (integer, varchar(40), double, date, varchar(40))\n",
                        source.title.c_str(), rows);
            const Figures bare = measure([&] { return fetch::bareBlockLoop(source.odbc); });
            print("bare ODBC block-fetch loop (1000-row arrays)", bare, 0);
            print("data-access layer: recordset opened on a connection",
                  measure([&] { return fetch::recordsetRead(source.odbc, false); }), bare.seconds);
            print("  ... and every value of it read", measure([&] { return fetch::recordsetRead(source.odbc, true); }),
                  bare.seconds);
            print("data-access layer: forward cursor read ahead, every value",
                  measure([&] { return fetch::cursorRead(source.odbc); }), bare.seconds);
            print("native library: NextRecord, GetFieldByIndex every value",
                  measure([&] { return fetch::nativeRead(source.native, folder); }), bare.seconds);
            if (!source.nativeFile.empty())
                print("native library, the desktop file opened by its path",
                      measure([&] { return fetch::nativeRead(source.nativeFile, folder); }), bare.seconds);
            print(source.toolTitle.c_str(), measure([&] { return runTool(source.tool, rows); }, true), bare.seconds);
            std::printf(" with %s (not the driver's default):\n", source.streamingNote.c_str());
            const Figures streamingBare = measure([&] { return fetch::bareBlockLoop(source.streaming); });
            print("bare ODBC block-fetch loop", streamingBare, bare.seconds);
            print("data-access layer: recordset opened on a connection",
                  measure([&] { return fetch::recordsetRead(source.streaming, false); }), bare.seconds);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "fetch_bench: %s\n", failure.what());
        return 1;
    }
    return 0;
}
