/*
 * Prepares the databases that a benchmark loops over, runs set-up SQL on them and prints the
 * timing lines. Each entry pairs an ODBC connection string with an alias for the same database, so
 * the bare and the alias measurements read the same tables. The temporary folder is made and
 * passed on as a setting before the first alias is created. PostgreSQL joins the list only when
 * its data source name is set in the environment.
 */
#include "bench_sources.h"

#include "ado/connection.h"
#include "aliases/db_alias.h"
#include "facade/alias_lifetime.h"
#include "vumo/vumo.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <stdexcept>

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string freshFolder() {
    std::string pattern = (env("TMPDIR").empty() ? std::string("/tmp") : env("TMPDIR")) + "/tarnwick-bench.XXXXXX";
    // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a folder for the benchmark");
    return pattern;
}

}  // namespace

void runStatements(const BenchSource& source, const std::vector<std::string>& statements) {
    // One connection serves the whole list, so a BEGIN and its COMMIT in the list act on the same
    // session.
    auto connection = source.alias->GetConnection();
    for (const auto& statement : statements) connection->execute(statement, nullptr, ado::adExecuteNoRecords);
}

std::vector<BenchSource> benchSources() {
    const std::string folder = freshFolder();
    PassSetting("TempDir", (folder + "/").c_str());
    std::vector<BenchSource> sources;
    const std::string file = folder + "/bench.db";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_close(db);
    sources.push_back({"SQLite", "DRIVER=SQLite3;Database=" + file, zelk::CreateDbAlias({"lite", file, "", "", ""})});
    const std::string dsn = env("TARNWICK_TEST_PG_DSN");
    if (!dsn.empty()) {
        const std::string user = env("TARNWICK_TEST_PG_UID"), password = env("TARNWICK_TEST_PG_PWD");
        sources.push_back({"PostgreSQL", "DSN=" + dsn + ";UID=" + user + ";PWD=" + password,
                           zelk::CreateDbAlias({"pg", "", dsn, user, password})});
    } else {
        std::printf("(PostgreSQL test server not running: run bench/aliases/run.sh)\n");
    }
    return sources;
}

void printFigure(const char* what, long long count, const char* unit, double seconds, double reference) {
    std::printf("  %-44s %8lld %s %8.3f s", what, count, unit, seconds);
    // A reference of 0 means there is nothing to compare with; 3 s against a reference of 1.5 s
    // prints 2.00x.
    if (reference > 0) std::printf("  %6.2fx the bare ODBC time", seconds / reference);
    std::printf("\n");
}
