// Scans a 1,000,000-row CSV file through the text module and a 1,000,000-row PostgreSQL
// table through the ODBC module, and prints rows per second beside the sqlite3 shell's
// .import of the same file and psql's COPY out of the same table.
//
// Run by hand from a release build, with the test services started for the PostgreSQL
// part (source scripts/services.sh; start_test_services):  jetscan [rows]

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "jet/extension.h"
#include "jet/statement_resolver.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An unset variable gives an empty string, since a std::string must not be built from a null
// pointer. benchOdbc relies on this to see that no DSN is set.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The steady clock does not jump when the system time is adjusted. An exception from the work
// passes straight through, so no time is returned for work that failed.
double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(const char* what, long rows, double seconds) {
    std::printf("%-44s %9ld rows  %7.3f s  %12.0f rows/s\n", what, rows, seconds, rows / seconds);
}

// A command that fails ends the process instead of returning, so no rate or ratio is printed from
// a command that did not finish its work.
void runShell(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// The sum and max expressions make the query use name, amount and placed, where a bare count(*)
// would need no column value. Only the count is handed back, as text, and the callers turn it into
// a number for the report.
std::string scanThroughExtension(sqlite3* db, const std::string& table) {
    auto resolved =
        jet::resolveStatement(db, "SELECT count(*), sum(length(name)), sum(amount), max(placed) FROM " + table);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, resolved.sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    std::string result;
    // An aggregate without GROUP BY gives exactly one row, so this single step runs the whole
    // scan. On an empty table the count is still the text 0 and not NULL.
    if (sqlite3_step(stmt) == SQLITE_ROW)
        result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    else
        result = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return result;
}

// Row 1 is "1,name 7,1.01,2024-02-02 10:11:12". The day runs from 1 to 28, so the date exists in
// whichever month it falls. Binary mode keeps the written line ends as they are, and both files
// are closed when the function returns, before anything reads them.
void writeCsv(const fs::path& folder, long rows) {
    std::ofstream out(folder / "big.csv", std::ios::binary);
    out << "id,name,amount,placed\r\n";
    char line[128];
    for (long i = 1; i <= rows; ++i) {
        const int n = std::snprintf(line, sizeof line, "%ld,name %ld,%ld.%02ld,2024-%02ld-%02ld 10:11:12\r\n", i, i * 7,
                                    i % 1000, i % 100, i % 12 + 1, i % 28 + 1);
        out.write(line, n);
    }
    // The section name must match the CSV's file name, and the Col lines follow the order in which
    // the rows are written.
    std::ofstream ini(folder / "schema.ini", std::ios::binary);
    ini << "[big.csv]\r\nColNameHeader = True\r\nFormat = CSVDelimited\r\nCol1=id LONG\r\nCol2=name CHAR Width 30\r\n"
           "Col3=amount FLOAT\r\nCol4=placed DATETIME\r\n";
}

void benchText(sqlite3* db, const fs::path& folder, long rows) {
    writeCsv(folder, rows);
    // The dot of big.csv is written as # because a dot separates the parts of a table name.
    const std::string table = "[Text;DATABASE=" + folder.string() + "].[big#csv]";
    std::string count;
    const double scan = secondsOf([&] { count = scanThroughExtension(db, table); });
    // The rows reported are those the query counted, so a scan that misses rows shows it here; the
    // .import line below reports the requested number.
    report("text module: scan of the CSV", std::atol(count.c_str()), scan);
    const fs::path imported = folder / "imported.db";
    // This time includes starting the shell and writing a database file, while the scan above
    // stores nothing. A ratio of 0.50 means that the scan took half as long as the import.
    const double import = secondsOf([&] {
        runShell("sqlite3 '" + imported.string() + "' '.import --csv " + (folder / "big.csv").string() + " big'");
    });
    report("sqlite3 .import --csv of the same file", rows, import);
    std::printf("  text module / .import time: %.2f\n", scan / import);
}

void benchOdbc(sqlite3* db, long rows) {
    const std::string dsn = env("TARNWICK_TEST_PG_DSN");
    if (dsn.empty()) {
        std::printf("PostgreSQL part skipped: start the test services first\n");
        return;
    }
    const std::string user = env("TARNWICK_TEST_PG_UID");
    // The common start of each psql command; callers append their own -c options. The password
    // goes in through the environment, so psql does not stop to ask for it.
    const std::string psql = "PGPASSWORD='" + env("TARNWICK_TEST_PG_PWD") + "' " + env("TARNWICK_TEST_PG_BIN") +
                             "/psql -q -h 127.0.0.1 -p " + env("TARNWICK_TEST_PG_PORT") + " -U " + user +
                             " -d tarnwick";
    // Row 1 is 1, 'name 7', 1.01, 2024-01-02 10:11:12. Dividing by 100.0 keeps the fraction, which
    // integer division would drop. The leading DROP clears a table that an interrupted run left
    // behind.
    runShell(psql +
             " -c 'DROP TABLE IF EXISTS jetscan_big' -c \"CREATE TABLE jetscan_big AS SELECT i AS id,"
             " 'name ' || (i * 7) AS name, ((i % 1000) + (i % 100) / 100.0)::numeric(10,2) AS amount,"
             " timestamp '2024-01-01 10:11:12' + (i % 300) * interval '1 day' AS placed"
             " FROM generate_series(1, " +
             std::to_string(rows) + ") AS i\" >/dev/null");
    const std::string table =
        "[ODBC;DSN=" + dsn + ";UID=" + user + ";PWD=" + env("TARNWICK_TEST_PG_PWD") + "].jetscan_big";
    std::string count;
    const double scan = secondsOf([&] { count = scanThroughExtension(db, table); });
    report("ODBC module: scan of the PostgreSQL table", std::atol(count.c_str()), scan);
    // \copy writes the file on the client's side, so the rows travel from the server to psql, as
    // they must also travel to the ODBC module.
    const double copy = secondsOf([&] { runShell(psql + " -c '\\copy jetscan_big TO /dev/null'"); });
    report("psql \\copy ... TO of the same table", rows, copy);
    std::printf("  ODBC module / COPY time: %.2f\n", scan / copy);
    runShell(psql + " -c 'DROP TABLE jetscan_big'");
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    // mkdtemp writes the folder's final name over the X characters, so the pattern must be a
    // writable array and not a string literal.
    char pattern[] = "/tmp/jetscan-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    // An exception in the text part also skips the PostgreSQL part, but closing the database and
    // removing the folder below still happen.
    try {
        jet::registerExtension(db);
        benchText(db, folder, rows);
        benchOdbc(db, rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jetscan: %s\n", e.what());
    }
    sqlite3_close(db);
    fs::remove_all(folder);
    return 0;
}
