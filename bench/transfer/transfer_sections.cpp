/*
 * Builds benchmark tables over ODBC, moves rows between databases through the library's transfer
 * calls or an outside tool, and reports speed, memory and CPU for roads whose target matches the
 * source. runSection drives the order: prepare the target, run the optional preparation and the
 * work in child processes, read the server's CPU, then compare one checksum of the target with one
 * of the source. Its Results pair a road's title with its figures, and the lookups at the end find
 * runs by that title, so the ", run N" suffix from inTurns must stay the same in the median
 * functions and printTurns. Failed library roads also go into the shared wrongRoads.
 */
#include "transfer_sections.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "bare_odbc.h"
#include "vumo/vumo.h"

namespace transfer_bench {

using bench::Figures;

std::string sectionFilter;
std::vector<std::string> wrongRoads;

namespace {

// A negative handle means failure. The message quotes the connection text only up to the first
// "pwd="; when there is none, find gives npos and substr keeps the whole text.
int32_t open(const std::string& text) {
    const int32_t conn = OpenDatabase(text.c_str());
    if (conn < 0) throw std::runtime_error("cannot open " + text.substr(0, text.find("pwd=")));
    return conn;
}

// The array starts zeroed, so the result is an empty string when the call writes nothing into it.
std::string lastError(int32_t conn) {
    char text[1024] = {};
    char* buffer = text;
    GetLastErrorMsg(conn, -1, -5, &buffer, sizeof text);
    return text;
}

// Counts and sums of every column of a table, to tell that a road moved the same rows: the
// rows, the ids, the amounts in cents, the timestamps in seconds, the texts' characters and the
// binary values' bytes; whole numbers, compared exactly.
struct Checksum {
    // Must equal the number of columns in checksum's SELECT, which are read by position into this
    // array.
    static constexpr int kValues = 8;
    long long values[kValues] = {};
    bool operator==(const Checksum& other) const {
        return std::equal(std::begin(values), std::end(values), std::begin(other.values));
    }
};

// The sum of the timestamps' whole seconds since 1970, in the database's SQL.
std::string stampSeconds(const Database& database) {
    // The const char* is copied into a std::string so that == compares characters, not pointers. A
    // name other than these two gets the PostgreSQL form, where floor drops fractions of a second
    // before summing.
    const std::string name = database.name;
    if (name == "SQLite") return "sum(CAST(strftime('%s', stamp) AS INTEGER))";
    if (name == "MariaDB") return "sum(timestampdiff(SECOND, '1970-01-01 00:00:00', stamp))";
    return "sum(floor(extract(epoch FROM stamp)))";
}

// The sums of the table's rows with id up to limit (all for 0); with the long columns' lengths.
Checksum checksum(const Database& database, const std::string& table, long long limit, bool longColumns) {
    bench::OdbcConnection connection(database.odbc);
    bench::OdbcStatement statement(connection);
    // charLength also picks the dialect: "length" serves for both characters and bytes, as
    // SQLite's length() counts bytes on a BLOB. For other functions the bytes need octet_length.
    const std::string length = database.charLength;
    const std::string bytes = length == "length" ? "length" : "octet_length";
    // SQLite's round() returns a floating value, so the cast makes the sum an integer one. An
    // amount of 1.25 counts as 125.
    const std::string cents = length == "length" ? "CAST(round(amount * 100) AS INTEGER)" : "round(amount * 100)";
    // Without the long columns, two literal zeros take their places, so the result still has eight
    // columns and the read loop needs no special case.
    std::string sql = "SELECT count(*), sum(id), sum(" + cents + "), " + stampSeconds(database) + ", sum(" + length +
                      "(name)), sum(" + length + "(note)), " +
                      (longColumns ? "sum(" + length + "(body)), sum(" + bytes + "(data))" : "0, 0") + " FROM " + table;
    if (limit > 0) sql += " WHERE id <= " + std::to_string(limit);
    statement.check(SQLExecDirect(statement.handle, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), "checksum");
    statement.check(SQLFetch(statement.handle), "checksum fetch");
    Checksum sums;
    for (int i = 0; i < Checksum::kValues; ++i) {
        // sum() over no rows is NULL, and ODBC reports an error for a NULL fetched without an
        // indicator, so one is passed although its value is not used.
        SQLLEN indicator = 0;
        statement.check(SQLGetData(statement.handle, static_cast<SQLUSMALLINT>(i + 1), SQL_C_SBIGINT, &sums.values[i],
                                   0, &indicator),
                        "sum");
    }
    return sums;
}

// The transactions that wrote a PostgreSQL table's rows, as the server tells them apart.
long long transactionsOf(const Database& database, const std::string& table) {
    bench::OdbcConnection connection(database.odbc);
    bench::OdbcStatement statement(connection);
    std::string sql = "SELECT count(DISTINCT xmin::text) FROM " + table;
    statement.check(SQLExecDirect(statement.handle, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), "xmin");
    statement.check(SQLFetch(statement.handle), "xmin fetch");
    long long transactions = 0;
    SQLLEN indicator = 0;
    statement.check(SQLGetData(statement.handle, 1, SQL_C_SBIGINT, &transactions, 0, &indicator), "xmin count");
    return transactions;
}

}  // namespace

// Starts with a space because it is appended straight to the table name. A null binaryType leaves
// out both body and data, not just the binary column.
std::string tableDefinition(const char* stampType, const char* binaryType) {
    return std::string(" (id INTEGER PRIMARY KEY, name VARCHAR(40), amount NUMERIC(12,2), stamp ") + stampType +
           ", note VARCHAR(200)" + (binaryType ? std::string(", body TEXT, data ") + binaryType : "") + ")";
}

// The statement is copied because SQLExecDirect takes a non-const pointer. With mayFail the
// statement's return code is dropped; otherwise an error is labelled with the first 60 characters
// of the SQL.
void execute(const Database& database, const std::string& sql, bool mayFail) {
    bench::OdbcConnection connection(database.odbc);
    bench::OdbcStatement statement(connection);
    std::string text = sql;
    const SQLRETURN rc = SQLExecDirect(statement.handle, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    if (!mayFail) statement.check(rc, sql.substr(0, 60).c_str());
}

// The drop may fail because the table need not exist yet. If it fails for another reason and the
// table remains, the checked CREATE fails and throws.
void freshTable(const Database& database, const std::string& table, bool longColumns) {
    execute(database, "DROP TABLE " + table, true);
    execute(database,
            "CREATE TABLE " + table + tableDefinition(database.stampType, longColumns ? database.binaryType : nullptr));
}

// The settings are assigned before either connection is opened. They are shared state, but
// runSection calls the work in a child process, so one road's settings do not reach the next.
long long transfer(const std::string& source, const std::string& target, const std::string& select,
                   const std::string& insert, vumo::RoadSettings roads, bool rowPath) {
    vumo::roadSettings() = roads;
    const int32_t reader = open(source), writer = open(target);
    int32_t ok = 0, bad = 0;
    const int32_t moved = rowPath ? TransferBlobData(insert.c_str(), writer, select.c_str(), reader, &ok, &bad)
                                  : TransferData(insert.c_str(), writer, select.c_str(), reader, &ok, &bad);
    // One rejected row is enough to fail the road, even when the call itself succeeded. The error
    // text is read from the writing connection.
    if (moved < 0 || bad != 0)
        throw std::runtime_error("transfer failed (" + std::to_string(moved) + "): " + lastError(writer));
    return ok;
}

// The control statement lists the ids and the select takes one through its parameter: with rows =
// 3, ids 1 to 3 are fetched. Both use the reader connection. As id is the primary key, the ORDER
// BY for oneByOne cannot change which rows come back.
long long chosenTransfer(const std::string& source, const std::string& target, const std::string& table, long long rows,
                         const std::string& insert, const char* columns, bool oneByOne, vumo::RoadSettings roads) {
    vumo::roadSettings() = roads;
    const int32_t reader = open(source), writer = open(target);
    int32_t ok = 0, bad = 0;
    const std::string select =
        std::string("SELECT ") + columns + " FROM " + table + " WHERE id = ?" + (oneByOne ? " ORDER BY id" : "");
    const std::string control = "SELECT id FROM " + table + " WHERE id <= " + std::to_string(rows);
    const int32_t moved =
        TransferChosenData(insert.c_str(), writer, select.c_str(), reader, control.c_str(), reader, &ok, &bad);
    if (moved < 0 || bad != 0) throw std::runtime_error("chosen transfer failed: " + lastError(writer));
    return ok;
}

// The returned count is the caller's figure, not one measured from the tool; runSection's checksum
// is what tells whether the rows arrived.
long long runTool(const std::string& command, long long rows) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command.substr(0, 60));
    return rows;
}

bool runs(const std::string& title) { return title.find(sectionFilter) != std::string::npos; }

Results runSection(const Section& section) {
    if (!runs(section.title)) return {};
    std::printf("\n%s\n", section.title.c_str());
    Results results;
    for (const Road& road : section.roads) {
        // Made anew for each road, so that rows left by the road before cannot count towards this
        // one's checksum.
        if (!road.toolMakesTable) freshTable(*section.target, road.target, section.longColumns);
        // The preparation runs in a child of its own, apart from the measured work, and returns 0
        // only because inChild expects a row count. If it fails, the road gets no entry in the
        // results.
        if (road.before && !bench::inChild([&] {
                                road.before();
                                return 0LL;
                            }).ok) {
            std::printf("  %-56s failed to start\n", road.title.c_str());
            continue;
        }
        // An empty serverCpu function means the server is not measured. Otherwise the road's share
        // is the difference between readings before and after the work.
        const bool measuresServer = section.target->serverCpu != nullptr;
        const double serverBefore = measuresServer ? section.target->serverCpu() : 0;
        Figures figures = bench::inChild(road.work, road.tool);
        if (measuresServer) {
            // The sessions' server processes end just after the work's.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            figures.serverCpuSeconds = section.target->serverCpu() - serverBefore;
        }
        if (!figures.ok) {
            std::printf("  %-56s failed\n", road.title.c_str());
            if (!road.tool) wrongRoads.push_back(section.title + ": " + road.title + " failed");
            continue;
        }
        // Starts false, so an exception while computing either checksum leaves the road marked as
        // differing.
        bool same = false;
        long long transactions = 0;
        try {
            // The target is summed whole while the source stops at road.limit, so surplus rows in
            // the target also count as a difference.
            same = checksum(*section.target, road.target, 0, section.longColumns) ==
                   checksum(*section.source, section.sourceTable, road.limit, section.longColumns);
            if (std::string(section.target->name) == "PostgreSQL")
                transactions = transactionsOf(*section.target, road.target);
        } catch (const std::exception& error) {
            std::printf("  %s: %s\n", road.title.c_str(), error.what());
        }
        std::printf("  %-56s %8.2f s %9.0f rows/s  max RSS %5ld MB  CPU %6.2f s", road.title.c_str(), figures.seconds,
                    figures.rows / figures.seconds, figures.maxResidentKb / 1024, figures.cpuSeconds);
        if (measuresServer) std::printf(" + server %6.2f s", figures.serverCpuSeconds);
        if (transactions > 0) std::printf("  %lld transactions", transactions);
        std::printf("  %s\n", same ? "same rows" : "ROWS DIFFER");
        // A road whose rows differ is shown, and no goal is measured against it; one of the
        // library's fails the run.
        if (!same && !road.tool) wrongRoads.push_back(section.title + ": " + road.title + " wrote other rows");
        // From here ok means "finished and wrote the same rows"; the lookups below skip an entry
        // without it.
        figures.ok = same;
        results.emplace_back(road.title, figures);
    }
    return results;
}

// Returns 0 when the title is missing or its rows differed; printTurns uses that to find the end
// of the rounds.
double rateOf(const Results& results, const std::string& title) {
    for (const auto& [name, figures] : results) {
        if (name == title && figures.ok) return figures.rows / figures.seconds;
    }
    return 0;
}

// Row 3 gets the name "name-3-ñ", amount 3.75, a stamp 111 seconds after the base and a note of 23
// x's. Notes run from 20 to 199 characters, within VARCHAR(200), and the ñ makes characters and
// bytes differ. The recursion emits 1 before testing the limit, so even rows = 0 gives one row.
void fillSource(const Database& sqlite, long long rows) {
    freshTable(sqlite, "bench_source");
    execute(sqlite,
            "INSERT INTO bench_source WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
                std::to_string(rows) +
                ") SELECT i, 'name-' || i || '-ñ', (i % 100000) * 1.25, "
                "datetime(1600000000 + i * 37, 'unixepoch'), printf('%.*c', 20 + i % 180, 'x') FROM s");
}

// hex(zeroblob(1024)) yields 2048 zeros, each replaced by four characters including a real tab;
// substr then cuts the text to 2048 characters. The blobs are random for each fill.
void fillLongSource(const Database& sqlite, long long rows) {
    freshTable(sqlite, "bench_long", true);
    execute(sqlite, "INSERT INTO bench_long WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
                        std::to_string(rows) +
                        ") SELECT i, 'name-' || i || '-ñ', (i % 100000) * 1.25, "
                        "datetime(1600000000 + i * 37, 'unixepoch'), printf('%.*c', 20 + i % 180, 'x'), "
                        "substr(i || ' Grüße ' || replace(hex(zeroblob(1024)), '0', 'ab\tc'), 1, 2048), "
                        "randomblob(10240) FROM s");
}

long maxResidentMbOf(const Results& results, const std::string& title) {
    for (const auto& [name, figures] : results) {
        if (name == title && figures.ok) return figures.maxResidentKb / 1024;
    }
    return 0;
}

double medianRate(const Results& results, const std::string& road) {
    std::vector<double> rates;
    for (const auto& [name, figures] : results) {
        // rfind from position 0 is a prefix test. Including ", run " keeps a road from matching
        // another whose title merely begins the same way.
        if (name.rfind(road + ", run ", 0) == 0 && figures.ok) rates.push_back(figures.rows / figures.seconds);
    }
    if (rates.empty()) return 0;
    std::sort(rates.begin(), rates.end());
    // With an even number of runs this is the upper of the two middle values, not their average.
    return rates[rates.size() / 2];
}

// Roads A and B over two rounds give A run 1, B run 1, B run 2, A run 2.
std::vector<Road> inTurns(const std::vector<Road>& roads, int rounds) {
    std::vector<Road> turns;
    for (int round = 1; round <= rounds; ++round) {
        // Every other round in the opposite order, so that no road always follows the other.
        const size_t first = turns.size();
        // Taken by value, so the suffix is added to a copy and each round starts from the plain
        // title.
        for (Road turn : roads) {
            turn.title += ", run " + std::to_string(round);
            turns.push_back(std::move(turn));
        }
        if (round % 2 == 0) std::reverse(turns.begin() + static_cast<std::ptrdiff_t>(first), turns.end());
    }
    return turns;
}

void printTurns(const Results& results, const std::string& label, const std::string& a, const std::string& b) {
    // Does not look at ok; it is called only after rateOf has found a good run for both titles.
    auto cpuOf = [&](const std::string& title) {
        for (const auto& [name, figures] : results) {
            if (name == title) return figures.cpuSeconds + figures.serverCpuSeconds;
        }
        return 0.0;
    };
    int rounds = 0, faster = 0, cheaper = 0;
    for (int round = 1;; ++round) {
        const std::string run = ", run " + std::to_string(round);
        const double rateA = rateOf(results, a + run), rateB = rateOf(results, b + run);
        // The loop's only exit: the first round where either road has no good run. It also keeps
        // rateB from being zero in the percentage below.
        if (rateA <= 0 || rateB <= 0) break;
        ++rounds;
        faster += rateA > rateB ? 1 : 0;
        cheaper += cpuOf(a + run) < cpuOf(b + run) ? 1 : 0;
        std::printf("  %s, run %d: %s %.0f rows/s, CPU %.2f s; %s %.0f rows/s, CPU %.2f s (rate %+.0f%%)\n",
                    label.c_str(), round, a.c_str(), rateA, cpuOf(a + run), b.c_str(), rateB, cpuOf(b + run),
                    100.0 * (rateA - rateB) / rateB);
    }
    const double medianA = medianRate(results, a), medianB = medianRate(results, b);
    if (medianA > 0 && medianB > 0)
        std::printf(
            "  %s, medians: %s %.0f rows/s, %s %.0f rows/s (%+.0f%%); %s faster in %d of %d runs, "
            "with less CPU in %d\n",
            label.c_str(), a.c_str(), medianA, b.c_str(), medianB, 100.0 * (medianA - medianB) / medianB, a.c_str(),
            faster, rounds, cheaper);
}

// A result of 0 means there was no good run, not an instant one.
double secondsOf(const Results& results, const std::string& title) {
    for (const auto& [name, figures] : results) {
        if (name == title && figures.ok) return figures.seconds;
    }
    return 0;
}

// Sorted by time, so with an even number of runs it picks the slower middle run, while medianRate
// picks the faster: 100 rows in 1 s and in 2 s give 2 s here but 100 rows/s there.
double medianSeconds(const Results& results, const std::string& road) {
    std::vector<double> seconds;
    for (const auto& [name, figures] : results) {
        if (name.rfind(road + ", run ", 0) == 0 && figures.ok) seconds.push_back(figures.seconds);
    }
    if (seconds.empty()) return 0;
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

}  // namespace transfer_bench
