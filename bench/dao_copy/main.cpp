// Reads a 100,000-row table of 8 columns three ways in one run: JetDB's SQLRead (the
// provider's SELECT and the copy that JetDB hands out), the desktop-database provider's own
// SELECT, and the sqlite3 shell printing the rows, which are read back and counted. Every value
// of the copy whose reading is timed is then compared with the value SQLite holds in the same
// row and column; a copy that differs anywhere fails the run. Goal: SQLRead with every value of
// the copy read within 1.5 times the shell's time.
//
// Run by hand from a release build:  dao_copy [rows] [rounds]; the roads run in turns, ROUNDS
// times (3 when not given).

#include "core/catalogues/jet_db.h"

#include "bare_odbc.h"
#include "bench_services.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/vb_date.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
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
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        const std::string text = "sqlite3 cannot open " + path + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(text);
    }
    exec(db,
         "CREATE TABLE big (id INTEGER PRIMARY KEY, code VARCHAR(12) NOT NULL, name TEXT, qty SMALLINT, "
         "flag TINYINT, price MONEY, amount DOUBLE, placed DATETIME)");
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
                 ") INSERT INTO big SELECT i, 'C' || (i % 1000), 'name ' || (i * 7), i % 300, i % 2, "
                 "(i % 1000) / 4.0, i / 3.0, '2024-03-05 ' || printf('%02d:%02d:%02d', i % 24, i % 60, i % 60) FROM n");
    sqlite3_close(db);
}

// Every value of the copy read once, as a caller that uses the whole copy reads it: the rows
// read, and a sum of what was read, so that no read can be left out.
struct ReadValues {
    long long rows = 0;
    double sum = 0;
};

ReadValues readEveryValue(ado::Recordset& rows) {
    ReadValues read;
    ado::Fields& fields = rows.fields();
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        ++read.rows;
        read.sum += static_cast<double>(fields.item(0).value().toInt64() + fields.item(3).value().toInt64() +
                                        fields.item(4).value().toInt64());
        read.sum += static_cast<double>(fields.item(1).value().textOrEmpty().size() +
                                        fields.item(2).value().textOrEmpty().size());
        read.sum += fields.item(5).value().toDouble() + fields.item(6).value().toDouble();
        read.sum += fields.item(7).value().isNull() ? 0 : fields.item(7).value().toDate();
    }
    return read;
}

// The copy's value beside SQLite's value of the same row and column: the same number (integers
// and reals exactly), the same text, the same date and time, or both null.
bool sameValue(const automation::Variant& copied, sqlite3_stmt* row, int column) {
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL: return copied.isNull();
    case SQLITE_INTEGER: return !copied.isNull() && copied.toInt64() == sqlite3_column_int64(row, column);
    case SQLITE_FLOAT: return !copied.isNull() && copied.toDouble() == sqlite3_column_double(row, column);
    default: break;
    }
    const std::string held = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    if (copied.type() == automation::VarType::Date) return automation::preciseDateTimeText(copied.toDate()) == held;
    return copied.isString() && copied.textOrEmpty() == held;
}

// The first place where the copy differs from the table as SQLite reads it, or none; compared:
// the values compared.
std::optional<std::string> firstDifference(ado::Recordset& rows, const std::string& path, long long& compared) {
    sqlite3* db = nullptr;
    sqlite3_stmt* table = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT * FROM big ORDER BY rowid", -1, &table, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "sqlite3 cannot read the table";
    }
    std::optional<std::string> difference;
    ado::Fields& fields = rows.fields();
    long long row = 1;
    for (rows.moveFirst(); !rows.eof() && !difference; rows.moveNext(), ++row) {
        if (sqlite3_step(table) != SQLITE_ROW) {
            difference = "the copy has more rows than the table";
            break;
        }
        const int columns = sqlite3_column_count(table);
        if (fields.count() != static_cast<std::size_t>(columns))
            difference = "the copy has other columns than the table";
        for (int column = 0; column < columns && !difference; ++column, ++compared) {
            const automation::Variant copied = fields.item(static_cast<std::size_t>(column)).value();
            if (sameValue(copied, table, column)) continue;
            const unsigned char* held = sqlite3_column_text(table, column);
            difference = "row " + std::to_string(row) + ", column " + sqlite3_column_name(table, column) + ": copy '" +
                         (copied.isNull() ? "Null" : copied.toString()) + "', sqlite3 '" +
                         (held ? reinterpret_cast<const char*>(held) : "NULL") + "'";
        }
    }
    if (!difference && sqlite3_step(table) == SQLITE_ROW) difference = "the copy has fewer rows than the table";
    sqlite3_finalize(table);
    sqlite3_close(db);
    return difference;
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
    if (!::mkdtemp(pattern)) {
        std::perror("dao_copy: cannot make a folder below /tmp");
        return 1;
    }
    const fs::path folder = pattern;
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

            ReadValues copiedValues;
            std::shared_ptr<ado::Recordset> readCopy;
            cpu = bench::cpuSeconds();
            const double jetRead = bench::secondsOf([&] {
                readCopy = jdb.SQLRead(select, msg);
                if (!readCopy) throw std::runtime_error(msg);
                copiedValues = readEveryValue(*readCopy);
            });
            const double jetReadCpu = bench::cpuSeconds() - cpu;
            bench::printRate("the same, and every value of the copy read once", copiedValues.rows, jetRead);
            std::printf("  sum of the values read: %.6g\n", copiedValues.sum);

            long long read = 0;
            const double own = bench::secondsOf([&] { read = provider->execute(select)->recordCount(); });
            bench::printRate("desktop-database provider's own SELECT", read, own);

            long long printed = 0;
            cpu = bench::cpuSeconds();
            const double shell = bench::secondsOf(
                [&] { printed = bench::countInOutput("sqlite3 '" + path + "' '" + select + "'", "\n"); });
            const double shellCpu = bench::cpuSeconds() - cpu;
            bench::printRate("sqlite3 shell, rows printed, read back and counted", printed, shell);
            if (copied != rows || copiedValues.rows != rows || read != rows || printed != rows)
                throw std::runtime_error("a road lost rows");
            // The copy whose reading was timed, value by value beside the table's.
            long long compared = 0;
            const std::optional<std::string> difference = firstDifference(*readCopy, path, compared);
            if (difference) {
                std::printf("  check: the copy DIFFERS from the table as sqlite3 reads it: %s\n", difference->c_str());
                throw std::runtime_error("the copy's values differ from the table's: " + *difference);
            }
            std::printf("  check: each of the copy's %lld values is the table's, as sqlite3 reads it\n", compared);
            readCopy.reset();
            std::printf(
                "  SQLRead / provider SELECT: %.2f   SQLRead / sqlite3: %.2f   "
                "SQLRead and every value read / sqlite3: %.2f (goal at most 1.5)\n",
                jet / own, jet / shell, jetRead / shell);
            std::printf(
                "  CPU time: SQLRead %.3f s, with every value read %.3f s, sqlite3 and the counting %.3f s: "
                "%.2f and %.2f times\n",
                jetCpu, jetReadCpu, shellCpu, jetCpu / shellCpu, jetReadCpu / shellCpu);
            ratios.push_back(jetRead / shell);
            cpuRatios.push_back(jetReadCpu / shellCpu);
        }
        std::printf(
            "median of %d rounds: SQLRead and every value read / sqlite3 %.2f (goal at most 1.5), CPU time %.2f\n",
            rounds, median(ratios), median(cpuRatios));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dao_copy: %s\n", e.what());
        fs::remove_all(folder);
        return 1;
    }
    fs::remove_all(folder);
    return 0;
}
