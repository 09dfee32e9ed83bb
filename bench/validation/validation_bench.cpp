// Validation of ROWS rows with three rules beside what a user would run instead, measured in
// the same run on the private test servers (bench/validation/run.sh):
//  - an expression rule with Jet functions, "Unique(id)" and "Inside(code, 'SELECT ...')",
//    by Validate and, with the expression as a user function, by Validate2;
//  - on a SQLite alias, beside the same checks as one query in the sqlite3 shell;
//  - on a PostgreSQL alias, beside the same query in psql.
// Every road lists the failed rows; the engine's counts are checked against the data.

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "bare_odbc.h"
#include "bench_services.h"
#include "facade/engine_shared.h"
#include "facade/tarnwick.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The rows: id, code "C0".."C119" (the codes table holds C0..C99), name "name-<id>" ("ab" for
// every thousandth), qty from -1 to 48 (-1 for every fiftieth).
long long expectedFailures(long long rows) {
    long long failed = 0;
    for (long long i = 1; i <= rows; ++i)
        if (i % 50 == 0 || i % 1000 == 0 || i % 120 >= 100) ++failed;
    return failed;
}

const char* const kRowsSelect =
    "SELECT i, 'C' || (i % 120), CASE WHEN i % 1000 = 0 THEN 'ab' ELSE 'name-' || i END, (i % 50) - 1";

// The three checks as one query that lists the failed rows, joined as both engines plan well;
// length() stands for Len().
std::string referenceQuery() {
    return "SELECT i.id, i.qty, i.name, i.code FROM bench_items i "
           "LEFT JOIN (SELECT id FROM bench_items GROUP BY id HAVING count(*) > 1) d ON d.id = i.id "
           "LEFT JOIN bench_codes c ON c.code = i.code "
           "WHERE NOT (i.qty >= 0 AND length(i.name) > 3) OR d.id IS NOT NULL OR c.code IS NULL";
}

class Bench {
public:
    Bench(const bench::TestServers& servers, std::string liteFile, long long rows)
        : servers_(servers), liteFile_(std::move(liteFile)), rows_(rows), engine_(std::make_shared<zelk::Tarnwick>()) {
        engine_->AddDbAlias("pg", "", servers.pgDsn, servers.pgUser, servers.pgPassword);
        engine_->AddDbAlias("lite", liteFile_, "", "", "");
        auto userFunctions = ado::Connection::create();
        userFunctions->open("Driver={Microsoft Access Driver (*.mdb)};DBQ=" + engine_->Shared().UserFunDbPath());
        userFunctions->execute(
            "INSERT INTO UserFunctions (FunctionName, Parameters, ResultType, Expression) "
            "VALUES ('GoodRow', 'qty, name', 'Boolean', 'qty >= 0 AND Len(name) > 3')",
            nullptr, ado::adExecuteNoRecords);
    }

    void fill() {
        const std::string count = std::to_string(rows_);
        bench::runShell("sqlite3 '" + liteFile_ +
                        "' \"CREATE TABLE bench_items (id INTEGER PRIMARY KEY, code VARCHAR(10), name VARCHAR(40), "
                        "qty INTEGER); INSERT INTO bench_items WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                        "FROM s WHERE i < " +
                        count + ") " + kRowsSelect +
                        " FROM s; CREATE TABLE bench_codes (code "
                        "VARCHAR(10)); INSERT INTO bench_codes WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                        "FROM s WHERE i < 99) SELECT 'C' || i FROM s;\"");
        bench::runShell(servers_.psql() +
                        " -c 'DROP TABLE IF EXISTS bench_items, bench_codes' -c 'CREATE TABLE "
                        "bench_items (id INTEGER PRIMARY KEY, code VARCHAR(10), name VARCHAR(40), qty INTEGER)' -c "
                        "\"INSERT INTO bench_items " +
                        std::string(kRowsSelect) + " FROM generate_series(1, " + count +
                        ") i\" -c 'CREATE TABLE bench_codes (code VARCHAR(10))' -c \"INSERT INTO bench_codes SELECT "
                        "'C' || i FROM generate_series(0, 99) i\" -c 'ANALYZE' >/dev/null");
    }

    void run(const std::string& alias) {
        std::printf("Validation of %lld rows with three rules on the %s alias\n", rows_,
                    alias == "pg" ? "PostgreSQL" : "SQLite");
        const std::string table = "[" + alias + "].bench_items";
        const std::string inside = "Inside(code, 'SELECT code FROM [" + alias + "].bench_codes')";
        const long long expected = expectedFailures(rows_);

        std::vector<std::string> rules{"qty >= 0 AND Len(name) > 3", "Unique(id)", inside};
        std::vector<std::string> messages{"bad quantity or name", "duplicate id", "unknown code"};
        std::string keys = "id";
        std::string log;
        long long failed = 0;
        double seconds =
            bench::secondsOf([&] { failed = engine_->Validate(table, keys, rules, messages, log)->recordCount(); });
        check(failed, expected, "Validate");
        bench::printRate("engine: Validate", rows_, seconds);

        rules[0] = "GoodRow(qty, name)";
        std::string source = table;
        log.clear();
        seconds = bench::secondsOf([&] { failed = engine_->Validate2(source, keys, rules, log)->recordCount(); });
        check(failed, expected, "Validate2");
        bench::printRate("engine: Validate2 with a user function", rows_, seconds);

        if (alias == "pg") {
            seconds = bench::secondsOf(
                [&] { bench::runShell(servers_.psql() + " -c \"" + referenceQuery() + "\" >/dev/null"); });
            bench::printRate("psql: the same checks as one query", rows_, seconds);
        } else {
            seconds = bench::secondsOf(
                [&] { bench::runShell("sqlite3 '" + liteFile_ + "' \"" + referenceQuery() + "\" >/dev/null"); });
            bench::printRate("sqlite3: the same checks as one query", rows_, seconds);
        }
        std::printf("  failed rows: %lld\n\n", expected);
    }

private:
    static void check(long long failed, long long expected, const char* what) {
        if (failed != expected)
            throw std::runtime_error(std::string(what) + " found " + std::to_string(failed) + " failed rows, not " +
                                     std::to_string(expected));
    }

    const bench::TestServers& servers_;
    std::string liteFile_;
    long long rows_;
    std::shared_ptr<zelk::Tarnwick> engine_;
};

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
        const bench::TestServers servers;
        const std::string liteFile = bench::freshEngineHome(servers, "validation-bench-home", "bench_items.sqlite");
        Bench bench(servers, liteFile, rows);
        bench.fill();
        bench.run("lite");
        bench.run("pg");
        return 0;
    } catch (const automation::EngineError& error) {
        std::fprintf(stderr, "validation_bench: %s\n", error.description().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "validation_bench: %s\n", error.what());
    }
    return 1;
}
