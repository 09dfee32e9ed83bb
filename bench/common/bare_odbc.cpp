/*
 * Takes readings of the running process: elapsed time from the steady clock, and memory, page
 * faults and CPU time from getrusage. The fault and CPU counters only grow, so one piece of work
 * costs the difference of two readings. A plain ODBC read gives rows to compare against.
 */
#include "bare_odbc.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace bench {

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double millisecondsOf(const std::function<void()>& work) { return 1000.0 * secondsOf(work); }

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes; the division rounds down, so 2047 KB reads as 1 MB.
    return usage.ru_maxrss / 1024;
}

long long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double cpuSeconds() {
    double seconds = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        seconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return seconds;
}

long long bareTextBlockRead(const std::string& odbcConnection, const std::string& select, std::size_t columns,
                            std::size_t textRoom) {
    constexpr SQLULEN kBlockRows = 1000;
    OdbcConnection connection(odbcConnection);
    OdbcStatement statement(connection);
    // The statement keeps this variable's address and writes to it at each fetch, so it has to
    // outlive the last fetchBlock.
    SQLULEN fetched = 0;
    statement.executeInBlocks(select, kBlockRows, fetched);
    // One flat buffer per column: row r's text starts at r * textRoom, byte 192 for row 3 at 64
    // bytes each. The driver keeps these pointers after the bind, so the vectors must not grow
    // later.
    std::vector<std::vector<char>> values(columns, std::vector<char>(kBlockRows * textRoom));
    std::vector<std::vector<SQLLEN>> indicators(columns, std::vector<SQLLEN>(kBlockRows));
    for (std::size_t c = 0; c < columns; ++c)
        statement.check(SQLBindCol(statement.handle, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, values[c].data(),
                                   static_cast<SQLLEN>(textRoom), indicators[c].data()),
                        "bind");
    long long rows = 0, touched = 0;
    while (statement.fetchBlock()) {
        // The last block may be short: 2500 rows arrive as 1000, 1000 and 500.
        for (SQLULEN row = 0; row < fetched; ++row)
            for (std::size_t c = 0; c < columns; ++c) touched += indicators[c][row] + values[c][row * textRoom];
        rows += static_cast<long long>(fetched);
    }
    if (rows > 0 && touched == 0) throw std::runtime_error("no values read");
    return rows;
}

void printRate(const char* what, long long rows, double seconds, int width) {
    std::printf("  %-*s %9lld rows %8.2f s %10.0f rows/s\n", width, what, rows, seconds,
                seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
}

}  // namespace bench
