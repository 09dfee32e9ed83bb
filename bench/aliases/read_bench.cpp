// Rows read into a client-side recordset through an alias's native link (VumoLink), beside
// the same read through the data-access layer's ODBC provider and a bare ODBC loop that
// fetches every value as text. Run through bench/aliases/run.sh.

#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "bare_odbc.h"
#include "bench_sources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// Shared by the three readers. bareRead fetches columns 1 to 5 by number, so its loop must follow
// any change to this list.
const char* const kSelect = "SELECT id, name, amount, stamp, note FROM bench_read";

void fillTable(const BenchSource& source, long long rows) {
    runStatements(source, {"DROP TABLE IF EXISTS bench_read",
                           "CREATE TABLE bench_read (id INTEGER PRIMARY KEY, name VARCHAR(40), amount NUMERIC(12,2), "
                           "stamp TIMESTAMP, note VARCHAR(200))"});
    const std::string count = std::to_string(rows);
    // Both branches produce rows of the same shape, PostgreSQL from generate_series and SQLite
    // from a recursive query. Row 4 gets the name customer 4, the amount 5, a stamp four seconds
    // into 2024 and a note of eight repeated words followed by 4.
    if (source.title == "PostgreSQL") {
        runStatements(source, {"INSERT INTO bench_read SELECT g, 'customer ' || g, g * 1.25, "
                               "TIMESTAMP '2024-01-01' + g * INTERVAL '1 second', repeat('note ', 8) || g "
                               "FROM generate_series(1, " +
                               count + ") g"});
    } else {
        runStatements(source, {"WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < " + count +
                               ") INSERT INTO bench_read SELECT n, 'customer ' || n, round(n * 1.25, 2), "
                               "datetime('2024-01-01', '+' || n || ' seconds'), 'note note note note note note note "
                               "note ' || n FROM g"});
    }
}

// Prepares, executes and closes the query through the alias's link, then counts the rows. The
// recordset is taken from the results after CloseQuery, so it has to stay usable once the
// statement is closed.
long long nativeRead(zelk::DbAlias& alias) {
    auto link = alias.NativeLink();
    const std::int16_t statement = link->PrepareQuery(kSelect);
    std::int32_t arraySize = 1;
    auto results = link->ExecuteQuery(statement, arraySize);
    link->CloseQuery(statement);
    return results->item(1).object<ado::Recordset>()->recordCount();
}

long long providerRead(const std::string& connectionText) {
    auto connection = ado::Connection::create();
    // The connection is opened inside the timed call, as in bareRead, so both figures include
    // connecting.
    connection->open(connectionText);
    return connection->execute(kSelect)->recordCount();
}

long long bareRead(const std::string& connectionText) {
    bench::OdbcConnection connection(connectionText);
    bench::OdbcStatement statement(connection);
    // A copy, because SQLExecDirect takes a pointer to non-const characters.
    std::string select = kSelect;
    statement.check(SQLExecDirect(statement.handle, reinterpret_cast<SQLCHAR*>(select.data()), SQL_NTS), "select");
    // One buffer is used again for each value. The longest text here is a note of 40 characters
    // plus the row number, so a single SQLGetData call fetches a whole value.
    std::vector<char> value(4096);
    long long rows = 0;
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement.handle);
        if (rc == SQL_NO_DATA) break;
        statement.check(rc, "fetch");
        // Columns are read in ascending order, which ODBC drivers may require of SQLGetData.
        for (SQLUSMALLINT column = 1; column <= 5; ++column) {
            SQLLEN length = 0;
            statement.check(SQLGetData(statement.handle, column, SQL_C_CHAR, value.data(),
                                       static_cast<SQLLEN>(value.size()), &length),
                            "value");
        }
        ++rows;
    }
    return rows;
}

// The better of two runs, so that both roads read a warm database.
double bestOfTwo(long long& rows, const std::function<long long()>& read) {
    // Starts far above any real time, so the first run always replaces it. The rows count is that
    // of the last run, whichever run was faster.
    double best = 1e30;
    for (int run = 0; run < 2; ++run) best = std::min(best, bench::secondsOf([&] { rows = read(); }));
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 100000;
    try {
        for (const auto& source : benchSources()) {
            fillTable(source, rows);
            std::printf("%s, %lld rows of 5 columns (integer, varchar(40), numeric(12,2), timestamp, varchar(200))\n",
                        source.title.c_str(), rows);
            long long bareRows = 0, nativeRows = 0, providerRows = 0;
            // Measured first because its time is the reference for the other two figures.
            const double bare = bestOfTwo(bareRows, [&] { return bareRead(source.odbcConnection); });
            const double native = bestOfTwo(nativeRows, [&] { return nativeRead(*source.alias); });
            const double provider = bestOfTwo(providerRows, [&] { return providerRead(source.odbcConnection); });
            printFigure("bare ODBC loop (SQLFetch, SQLGetData as text)", bareRows, "rows", bare, 0);
            printFigure("alias native link (VumoLink) to recordset", nativeRows, "rows", native, bare);
            printFigure("data-access layer, ODBC provider, recordset", providerRows, "rows", provider, bare);
            // Below 1 the native link was faster; 0.50 means it took half the provider's time.
            std::printf("  native road / ODBC provider: %.2f\n", native / provider);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "alias_read_bench: %s\n", failure.what());
        return 1;
    }
    return 0;
}
