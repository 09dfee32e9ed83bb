// Reads a 100,000-row table of 8 columns three ways in one run: JetDB's SQLRead (the
// provider's SELECT and the copy that JetDB hands out), the desktop-database provider's own
// SELECT, and the sqlite3 shell printing the rows, which are read back and counted. Goal:
// SQLRead within 1.5 times the shell's time.
//
// Run by hand from a release build:  dao_copy [rows] [rounds]; the roads run in turns, ROUNDS
// times (3 when not given).

#include "core/catalogues/jet_db.h"

#include "bare_odbc.h"
#include "bench_services.h"

#include "ado/connection.h"
#include "ado/recordset.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "sqlite3_exec";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

void makeTable(const std::string& path, long rows) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    exec(db,
         "CREATE TABLE big (id INTEGER PRIMARY KEY, code VARCHAR(12) NOT NULL, name TEXT, qty SMALLINT, "
         "flag TINYINT, price MONEY, amount DOUBLE, placed DATETIME)");
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
                 ") INSERT INTO big SELECT i, 'C' || (i % 1000), 'name ' || (i * 7), i % 300, i % 2, "
                 "(i % 1000) / 4.0, i / 3.0, '2024-03-05 ' || printf('%02d:%02d:%02d', i % 24, i % 60, i % 60) FROM n");
    sqlite3_close(db);
}

// Every value of the recordset read once, as a caller that uses the whole copy reads it; the
// rows.
long long readEveryValue(ado::Recordset& rows) {
    long long read = 0;
    std::size_t nulls = 0;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext(), ++read)
        for (std::size_t i = 0; i < rows.fields().count(); ++i) nulls += rows.fields().item(i).value().isNull() ? 1 : 0;
    return nulls <= rows.fields().count() * static_cast<std::size_t>(read) ? read : -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    char pattern[] = "/tmp/dao_copy-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    const std::string path = (folder / "big.db").string();
    try {
        makeTable(path, rows);
        const std::string select = "SELECT * FROM big";

        auto provider = ado::Connection::create();
        provider->open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
        provider->execute(select);  // the file in the page cache and the heap grown for every road alike

        tarnwick::JetDB jdb;
        std::string msg;
        if (!jdb.DbOpen(path, msg)) throw std::runtime_error(msg);
        std::vector<double> ratios, cpuRatios;
        for (int round = 1; round <= rounds; ++round) {
            std::printf("round %d of %d\n", round, rounds);
            long long copied = 0;
            double cpu = bench::cpuSeconds();
            const double jet = bench::secondsOf([&] {
                auto copy = jdb.SQLRead(select, msg);
                if (!copy) throw std::runtime_error(msg);
                copied = copy->recordCount();
            });
            const double jetCpu = bench::cpuSeconds() - cpu;
            bench::printRate("JetDB SQLRead (provider SELECT and DAO copy)", copied, jet);

            long long readRows = 0;
            const double jetRead = bench::secondsOf([&] {
                auto copy = jdb.SQLRead(select, msg);
                if (!copy) throw std::runtime_error(msg);
                readRows = readEveryValue(*copy);
            });
            bench::printRate("the same, and every value of the copy read once", readRows, jetRead);

            long long read = 0;
            const double own = bench::secondsOf([&] { read = provider->execute(select)->recordCount(); });
            bench::printRate("desktop-database provider's own SELECT", read, own);

            long long printed = 0;
            cpu = bench::cpuSeconds();
            const double shell = bench::secondsOf(
                [&] { printed = bench::countInOutput("sqlite3 '" + path + "' '" + select + "'", "\n"); });
            const double shellCpu = bench::cpuSeconds() - cpu;
            bench::printRate("sqlite3 shell, rows printed, read back and counted", printed, shell);
            if (copied != rows || readRows != rows || read != rows || printed != rows)
                throw std::runtime_error("a road lost rows");
            std::printf(
                "  SQLRead / provider SELECT: %.2f   SQLRead / sqlite3: %.2f (goal at most 1.5)   "
                "SQLRead and every value read / sqlite3: %.2f\n",
                jet / own, jet / shell, jetRead / shell);
            std::printf("  CPU time: SQLRead %.3f s, sqlite3 and the counting %.3f s: %.2f times\n", jetCpu, shellCpu,
                        jetCpu / shellCpu);
            ratios.push_back(jet / shell);
            cpuRatios.push_back(jetCpu / shellCpu);
        }
        std::printf("median of %d rounds: SQLRead / sqlite3 %.2f (goal at most 1.5), CPU time %.2f\n", rounds,
                    median(ratios), median(cpuRatios));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dao_copy: %s\n", e.what());
        fs::remove_all(folder);
        return 1;
    }
    fs::remove_all(folder);
    return 0;
}
