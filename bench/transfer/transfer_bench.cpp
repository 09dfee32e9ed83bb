// Rows per second of the native transfers between SQLite and PostgreSQL, beside the bare ODBC
// loop with 500-row arrays and PostgreSQL's COPY. Run through bench/transfer/run.sh, which
// starts the private test servers and sets the data sources this program reads from the
// environment (TARNWICK_TEST_PG_*).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "array_transfer.h"
#include "bare_odbc.h"
#include "bare_odbc_copy.h"
#include "connection_table.h"
#include "row_transfer.h"
#include "vumo/vumo.h"

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) throw std::runtime_error(std::string(name) + " is not set: run bench/transfer/run.sh");
    return value;
}

void execute(int32_t conn, const std::string& sql) {
    if (ExecuteDirect(conn, sql.c_str()) < 0) {
        char text[512];
        char* buffer = text;
        GetLastErrorMsg(conn, -1, -5, &buffer, sizeof text);
        throw std::runtime_error(sql.substr(0, 80) + ": " + text);
    }
}

struct Figure {
    const char* what;
    int64_t rows;
    double seconds;
    double rate() const { return seconds > 0 ? static_cast<double>(rows) / seconds : 0; }
};

void print(const Figure& f) { std::printf("  %-34s %9lld rows %8.2f s %10.0f rows/s\n", f.what, static_cast<long long>(f.rows), f.seconds, f.rate()); }

const char* const kColumns = "id, name, amount, stamp, note";
const char* const kTable = "(id INTEGER PRIMARY KEY, name VARCHAR(40), amount NUMERIC(12,2), stamp TIMESTAMP, note VARCHAR(200))";
const char* const kInsert = " (id, name, amount, stamp, note) VALUES (?, ?, ?, ?, ?)";

// TransferData's own paths, called directly so that the row path can be measured on the
// same columns (TransferData takes it only for long columns or drivers without arrays).
int64_t runPath(bool arrays, int32_t targetConn, const std::string& target, int32_t sourceConn,
                const std::string& select) {
    const std::string write = "INSERT INTO " + target + kInsert;
    int32_t ok = 0, bad = 0;
    vumo::DbConnection& reader = *vumo::connectionTable().find(sourceConn);
    vumo::DbConnection& writer = *vumo::connectionTable().find(targetConn);
    const vumo::TransferRequest request{write, writer, select, reader, ok, bad};
    const int32_t moved = arrays ? vumo::arrayTransfer(request) : vumo::rowTransfer(request);
    if (moved < 0 || bad != 0) throw std::runtime_error("transfer failed: " + std::to_string(moved));
    return ok;
}

void direction(const char* title, int32_t sourceConn, const std::string& source, int32_t targetConn,
               const std::string& bareSource, const std::string& bareTarget, int64_t rowPathRows) {
    std::printf("%s\n", title);
    const std::string target = "bench_target";
    auto fresh = [&] {
        ExecuteDirect(targetConn, ("DROP TABLE " + target).c_str());
        execute(targetConn, "CREATE TABLE " + target + kTable);
    };
    const std::string select = std::string("SELECT ") + kColumns + " FROM " + source;
    fresh();
    Figure arrays{"TransferData, parameter arrays", 0, 0};
    arrays.seconds = bench::secondsOf([&] { arrays.rows = runPath(true, targetConn, target, sourceConn, select); });
    print(arrays);
    fresh();
    Figure bare{"bare ODBC loop, 500-row arrays", 0, 0};
    bare.seconds = bench::secondsOf([&] {
        bare.rows = bareArrayCopy(bareSource, bareTarget, select, "INSERT INTO " + target + kInsert);
    });
    print(bare);
    fresh();
    Figure row{"TransferData, row path", 0, 0};
    row.seconds = bench::secondsOf([&] {
        row.rows = runPath(false, targetConn, target, sourceConn, select + " WHERE id <= " + std::to_string(rowPathRows));
    });
    print(row);
    std::printf("  array path: %.0f%% of the bare loop, %.1f times the row path\n\n", 100.0 * arrays.rate() / bare.rate(),
                arrays.rate() / row.rate());
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        const int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
        const int64_t rowPathRows = argc > 2 ? std::atoll(argv[2]) : 100000;
        const std::string pgDsn = env("TARNWICK_TEST_PG_DSN"), pgUser = env("TARNWICK_TEST_PG_UID"),
                          pgPassword = env("TARNWICK_TEST_PG_PWD"), pgPort = env("TARNWICK_TEST_PG_PORT"),
                          pgBin = env("TARNWICK_TEST_PG_BIN"), folder = env("TARNWICK_TEST_DIR");
        const std::string sqliteFile = folder + "/bench.sqlite";
        std::remove(sqliteFile.c_str());
        std::fclose(std::fopen(sqliteFile.c_str(), "w"));
        const int32_t lite = OpenDatabase(sqliteFile.c_str());
        const int32_t pg = OpenDatabase(("dsn=" + pgDsn + ";uid=" + pgUser + ";pwd=" + pgPassword).c_str());
        if (lite < 0 || pg < 0) throw std::runtime_error("cannot open the data sources");
        const std::string liteText = "DRIVER=SQLite3;Database=" + sqliteFile;
        const std::string pgText = "DSN=" + pgDsn + ";UID=" + pgUser + ";PWD=" + pgPassword;

        std::printf("Filling %lld rows of (integer, varchar(40), numeric(12,2), timestamp, varchar(200)) in SQLite...\n\n",
                    static_cast<long long>(rows));
        execute(lite, std::string("CREATE TABLE bench_source ") + kTable);
        execute(lite, "INSERT INTO bench_source WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
                          std::to_string(rows) +
                          ") SELECT i, 'name-' || i || '-ñ', (i % 100000) * 1.25, "
                          "datetime(1600000000 + i * 37, 'unixepoch'), printf('%.*c', 20 + i % 180, 'x') FROM s");

        const std::string psql = "PGPASSWORD='" + pgPassword + "' " + pgBin + "/psql -q -h 127.0.0.1 -p " + pgPort +
                                 " -U " + pgUser + " -d tarnwick";
        const std::string csv = folder + "/bench.csv";
        auto copyCeiling = [&] {
            // The rows the transfers moved, written out by COPY once, then timed coming back in.
            if (std::system((psql + " -c \"\\copy bench_target TO '" + csv + "' CSV\"").c_str()) != 0)
                throw std::runtime_error("psql \\copy out failed");
            ExecuteDirect(pg, "DROP TABLE bench_copy");
            execute(pg, std::string("CREATE TABLE bench_copy ") + kTable);
            Figure copy{"PostgreSQL COPY (psql \\copy)", rows, 0};
            copy.seconds = bench::secondsOf([&] {
                if (std::system((psql + " -c \"\\copy bench_copy FROM '" + csv + "' CSV\"").c_str()) != 0)
                    throw std::runtime_error("psql \\copy in failed");
            });
            return copy;
        };
        direction("SQLite to PostgreSQL", lite, "bench_source", pg, liteText, pgText, rowPathRows);
        // The array path's rows again, for COPY and as the source of the way back.
        ExecuteDirect(pg, "DROP TABLE bench_target");
        execute(pg, std::string("CREATE TABLE bench_target ") + kTable);
        runPath(true, pg, "bench_target", lite, std::string("SELECT ") + kColumns + " FROM bench_source");
        print(copyCeiling());
        execute(pg, "ALTER TABLE bench_copy RENAME TO bench_back_source");
        std::printf("\n");
        direction("PostgreSQL to SQLite", pg, "bench_back_source", lite, pgText, liteText, rowPathRows);
        ExecuteDirect(pg, "DROP TABLE bench_back_source");
        ExecuteDirect(pg, "DROP TABLE bench_target");
        CloseDatabase(lite);
        CloseDatabase(pg);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "transfer_bench: %s\n", error.what());
        return 1;
    }
}
