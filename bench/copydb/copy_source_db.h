#pragma once
// The source of the copy benchmarks: a SQLite file of 50 tables of 1,000 to MAX_ROWS rows
// (evenly spread), each with an index; and a file of many small tables for the wizard's lists.

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace copydb_bench {

inline constexpr int kTables = 50;
inline constexpr long long kFewestRows = 1000;

inline std::string tableName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%02d", i);
    return name;
}

inline long long rowsOf(int i, long long most) { return kFewestRows + (most - kFewestRows) * (i - 1) / (kTables - 1); }

inline double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void execOrExit(sqlite3* database, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", message);
        std::exit(1);
    }
}

// The 50 tables; the number of rows in all.
inline long long makeSource(const std::string& file, long long most) {
    sqlite3* database = nullptr;
    sqlite3_open(file.c_str(), &database);
    long long total = 0;
    for (int i = 1; i <= kTables; ++i) {
        const std::string t = tableName(i);
        const long long rows = rowsOf(i, most);
        total += rows;
        execOrExit(database, "CREATE TABLE " + t +
                                 " (id INTEGER PRIMARY KEY, name VARCHAR(40), qty INTEGER, note VARCHAR(100));"
                                 "CREATE INDEX ix_" +
                                 t + "_qty ON " + t +
                                 " (qty);"
                                 "INSERT INTO " +
                                 t +
                                 " WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                                 "WHERE i < " +
                                 std::to_string(rows) +
                                 ") SELECT i, 'name-' || i, i % 997, "
                                 "'a note of some length for row ' || i FROM s;");
    }
    sqlite3_close(database);
    return total;
}

// count empty tables of three columns, "w00001" on, in one transaction.
inline void makeManyTables(const std::string& file, int count) {
    sqlite3* database = nullptr;
    sqlite3_open(file.c_str(), &database);
    std::string sql = "BEGIN;";
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "w%05d", i);
        sql += std::string("CREATE TABLE ") + name + " (id INTEGER PRIMARY KEY, name VARCHAR(40), qty INTEGER);";
    }
    execOrExit(database, sql + "COMMIT;");
    sqlite3_close(database);
}

}  // namespace copydb_bench
