// Reads a 100,000-row table of 8 columns three ways in one run: JetDB's SQLRead (the
// provider's SELECT and the copy that JetDB hands out), the desktop-database provider's own
// SELECT, and the sqlite3 shell printing the rows, which are read back and counted. The copy's
// values are read and summed, and the sums checked against the shell's sums of the table. Goal:
// SQLRead with every value of the copy read within 1.5 times the shell's time.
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
#include <cmath>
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

// What a copy holds, summed from every value read once, or from the sqlite3 shell's sums of
// the same columns: a copy that lost or changed values does not match.
struct Digest {
    long long rows = 0, ids = 0, qty = 0, flags = 0, codeLength = 0, nameLength = 0, placed = 0;
    long long priceCents = 0;
    double amount = 0;

    bool matches(const Digest& other) const {
        return rows == other.rows && ids == other.ids && qty == other.qty && flags == other.flags &&
               codeLength == other.codeLength && nameLength == other.nameLength && placed == other.placed &&
               priceCents == other.priceCents && std::abs(amount - other.amount) <= 1e-9 * std::abs(other.amount);
    }
    std::string text() const {
        char line[256];
        std::snprintf(line, sizeof line,
                      "%lld rows, ids %lld, qty %lld, flags %lld, text %lld+%lld, price %lld.%02lld, "
                      "amount %.3f, %lld dates",
                      rows, ids, qty, flags, codeLength, nameLength, priceCents / 100, priceCents % 100, amount,
                      placed);
        return line;
    }
};

// Every value of the copy read once, as a caller that uses the whole copy reads it.
Digest readEveryValue(ado::Recordset& rows) {
    Digest digest;
    ado::Fields& fields = rows.fields();
    double price = 0;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        ++digest.rows;
        digest.ids += fields.item(0).value().toInt64();
        digest.codeLength += static_cast<long long>(fields.item(1).value().textOrEmpty().size());
        digest.nameLength += static_cast<long long>(fields.item(2).value().textOrEmpty().size());
        digest.qty += fields.item(3).value().toInt64();
        digest.flags += fields.item(4).value().toInt64();
        price += fields.item(5).value().toDouble();
        digest.amount += fields.item(6).value().toDouble();
        digest.placed += fields.item(7).value().isNull() ? 0 : 1;
    }
    digest.priceCents = std::llround(price * 100);
    return digest;
}

// The same sums as the sqlite3 shell gives them.
Digest shellDigest(const std::string& path) {
    const std::string line = bench::shellOutput(
        "sqlite3 -separator ' ' '" + path +
        "' 'SELECT count(*), sum(id), sum(qty), sum(flag), sum(length(code)), sum(length(name)), count(placed), "
        "round(total(price) * 100), total(amount) FROM big'");
    Digest digest;
    double cents = 0;
    if (std::sscanf(line.c_str(), "%lld %lld %lld %lld %lld %lld %lld %lf %lf", &digest.rows, &digest.ids, &digest.qty,
                    &digest.flags, &digest.codeLength, &digest.nameLength, &digest.placed, &cents, &digest.amount) != 9)
        throw std::runtime_error("sqlite3 gave no sums: " + line);
    digest.priceCents = std::llround(cents);
    return digest;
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

        const Digest expected = shellDigest(path);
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

            Digest copiedValues;
            cpu = bench::cpuSeconds();
            const double jetRead = bench::secondsOf([&] {
                auto copy = jdb.SQLRead(select, msg);
                if (!copy) throw std::runtime_error(msg);
                copiedValues = readEveryValue(*copy);
            });
            const double jetReadCpu = bench::cpuSeconds() - cpu;
            bench::printRate("the same, and every value of the copy read once", copiedValues.rows, jetRead);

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
            const bool same = copiedValues.matches(expected);
            std::printf("  check: the copy's values %s sqlite3's sums (%s)\n", same ? "match" : "DO NOT match",
                        copiedValues.text().c_str());
            if (!same) throw std::runtime_error("the copy's values differ from the table's: " + expected.text());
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
