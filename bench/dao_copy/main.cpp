// Reads a 100,000-row table of 8 columns three ways in one run: JetDB's SQLRead (the
// provider's SELECT and the copy that JetDB hands out), the desktop-database provider's own
// SELECT, and the sqlite3 shell writing the rows to /dev/null.
//
// Run by hand from a release build:  dao_copy [rows]

#include "procedures/jet_db.h"

#include "bare_odbc.h"

#include "ado/connection.h"
#include "ado/recordset.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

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
    exec(db, "CREATE TABLE big (id INTEGER PRIMARY KEY, code VARCHAR(12) NOT NULL, name TEXT, qty SMALLINT, "
             "flag TINYINT, price MONEY, amount DOUBLE, placed DATETIME)");
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
                 ") INSERT INTO big SELECT i, 'C' || (i % 1000), 'name ' || (i * 7), i % 300, i % 2, "
                 "(i % 1000) / 4.0, i / 3.0, '2024-03-05 ' || printf('%02d:%02d:%02d', i % 24, i % 60, i % 60) FROM n");
    sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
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
        long long copied = 0;
        const double jet = bench::secondsOf([&] {
            auto copy = jdb.SQLRead(select, msg);
            if (!copy) throw std::runtime_error(msg);
            copied = copy->recordCount();
        });
        bench::printRate("JetDB SQLRead (provider SELECT and DAO copy)", copied, jet);

        long long read = 0;
        const double own = bench::secondsOf([&] { read = provider->execute(select)->recordCount(); });
        bench::printRate("desktop-database provider's own SELECT", read, own);

        const double shell = bench::secondsOf([&] {
            const std::string command = "sqlite3 '" + path + "' '" + select + "' > /dev/null";
            if (std::system(command.c_str()) != 0) throw std::runtime_error("sqlite3 failed");
        });
        bench::printRate("sqlite3 shell, rows to /dev/null", rows, shell);
        std::printf("  SQLRead / provider SELECT time: %.2f   SQLRead / sqlite3 time: %.2f\n", jet / own, jet / shell);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dao_copy: %s\n", e.what());
        fs::remove_all(folder);
        return 1;
    }
    fs::remove_all(folder);
    return 0;
}
