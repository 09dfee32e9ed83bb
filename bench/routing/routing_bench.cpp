// Statements routed by the engine beside the tools a user would pick instead, measured in the
// same run on the private test servers (bench/routing/run.sh):
//  - INSERT ... SELECT of ROWS rows from a SQLite alias into a PostgreSQL alias through
//    ITarnwick.SQLWrite, beside the native library's own TransferData of the same rows
//    (the engine's overhead: classification, the column probe, the external reference); each
//    target is counted and each of its columns summed against the source, and a target that
//    differs fails the run;
//  - a join of JOIN_ROWS PostgreSQL rows with JOIN_ROWS SQLite rows through ITarnwick.SQLRead
//    (in the application database, PostgreSQL reached through its external reference), beside
//    the same join inside SQLite on local copies of both tables, the copies' making timed;
//  - a join of JOIN_ROWS PostgreSQL rows with JOIN_ROWS MariaDB rows, two server aliases,
//    beside the same join inside SQLite on local copies made by psql \copy, the mariadb
//    client and sqlite3 .import, the copies' making timed;
//  - a read of JOIN_ROWS rows of a PostgreSQL table with a text column, which the native link
//    does not hand over and the engine reads on the alias's ADO connection instead, beside
//    that connection's read alone.

#include "zelk/tarnwick.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "bare_odbc.h"
#include "bench_services.h"
#include "vumo/vumo.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const kColumns = "id, name, amount, stamp, note";
const char* const kTable =
    "(id INTEGER PRIMARY KEY, name VARCHAR(40), amount NUMERIC(12,2), stamp TIMESTAMP, note VARCHAR(200))";

class SqliteFile {
public:
    explicit SqliteFile(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
    }
    ~SqliteFile() { sqlite3_close(db_); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    void run(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(sql.substr(0, 80) + ": " + text);
        }
    }
    // The first row of a query, its values as whole numbers.
    std::vector<long long> firstRow(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        std::vector<long long> values;
        if (sqlite3_step(statement) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                values.push_back(sqlite3_column_int64(statement, i));
        sqlite3_finalize(statement);
        return values;
    }
    // Steps through every row reading every value, as a program that shows them would.
    long long readAll(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        long long rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(statement); ++i) sqlite3_column_text(statement, i);
            ++rows;
        }
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

// A table's rows counted and each column summed (amounts in cents, timestamps in seconds,
// texts by their characters), in each server's SQL: a target that lost, doubled or changed
// rows or values of a column does not give the source's figures.
const char* const kSqliteSums =
    "SELECT count(*), sum(id), sum(CAST(round(amount * 100) AS INTEGER)), "
    "sum(CAST(strftime('%s', stamp) AS INTEGER)), sum(length(name)), sum(length(note)) FROM ";
const char* const kPgSums =
    "SELECT count(*), sum(id), sum(round(amount * 100))::bigint, sum(extract(epoch FROM stamp))::bigint, "
    "sum(char_length(name)), sum(char_length(note)) FROM ";

std::vector<long long> pgSums(const bench::TestServers& servers, const std::string& table) {
    bench::OdbcConnection connection(servers.pgOdbc());
    bench::OdbcStatement statement(connection);
    std::string sql = kPgSums + table;
    statement.check(SQLExecDirect(statement.handle, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), "sums");
    statement.check(SQLFetch(statement.handle), "sums fetch");
    std::vector<long long> values(6);
    for (size_t i = 0; i < values.size(); ++i) {
        SQLLEN indicator = 0;
        statement.check(
            SQLGetData(statement.handle, static_cast<SQLUSMALLINT>(i + 1), SQL_C_SBIGINT, &values[i], 0, &indicator),
            "sum");
    }
    return values;
}

std::string sumsText(const std::vector<long long>& sums) {
    std::string text;
    for (long long value : sums) text += (text.empty() ? "" : " ") + std::to_string(value);
    return text;
}

void nativeExecute(std::int32_t connection, const std::string& sql) {
    if (ExecuteDirect(connection, sql.c_str()) < 0) throw std::runtime_error("failed: " + sql.substr(0, 80));
}

void insertSelect(zelk::ITarnwick& engine, const bench::TestServers& servers, const std::string& liteFile,
                  long long rows) {
    std::printf("INSERT ... SELECT of %lld rows, SQLite alias -> PostgreSQL alias\n", rows);
    SqliteFile lite(liteFile);
    lite.run(std::string("CREATE TABLE bench_source ") + kTable);
    lite.run("INSERT INTO bench_source WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
             std::to_string(rows) +
             ") SELECT i, 'name-' || i, (i % 100000) * 1.25, datetime(1600000000 + i * 37, 'unixepoch'), "
             "printf('%.*c', 20 + i % 180, 'x') FROM s");
    const std::int32_t pg = OpenDatabase(servers.pgNative().c_str());
    const std::int32_t source = OpenDatabase(liteFile.c_str());
    if (pg < 0 || source < 0) throw std::runtime_error("cannot open the data sources");
    auto fresh = [&] {
        ExecuteDirect(pg, "DROP TABLE bench_route_target");
        nativeExecute(pg, std::string("CREATE TABLE bench_route_target ") + kTable);
    };
    const std::string write = std::string("INSERT INTO bench_route_target (") + kColumns + ") VALUES (?, ?, ?, ?, ?)";
    const std::string read = std::string("SELECT ") + kColumns + " FROM bench_source";
    const std::vector<long long> sourceSums = lite.firstRow(std::string(kSqliteSums) + "bench_source");
    // The target as the road left it, counted and summed beside the source.
    const auto checkTarget = [&](const char* road) {
        const std::vector<long long> sums = pgSums(servers, "bench_route_target");
        const bool same = sums == sourceSums;
        std::printf("  check: %s's target %s (rows, ids, cents, seconds, name and note characters: %s)\n", road,
                    same ? "holds the source's rows" : "DIFFERS from the source", sumsText(sums).c_str());
        if (!same)
            throw std::runtime_error(std::string(road) + " wrote other rows than the source's " + sumsText(sourceSums));
    };
    double nativeSeconds = 0, engineSeconds = 0;
    for (int round = 0; round < 2; ++round) {
        fresh();
        std::int32_t ok = 0, failed = 0;
        const double native =
            bench::secondsOf([&] { TransferData(write.c_str(), pg, read.c_str(), source, &ok, &failed); });
        bench::printRate("native TransferData", ok, native, 46);
        checkTarget("TransferData");
        fresh();
        std::string statement =
            std::string("insert into [pg].bench_route_target select ") + kColumns + " from [lite].bench_source";
        std::int32_t written = 0;
        const double routed = bench::secondsOf([&] { written = engine.SQLWrite(statement); });
        bench::printRate("engine SQLWrite (classified, probed, routed)", written, routed, 46);
        checkTarget("SQLWrite");
        if (written != rows || ok != rows) throw std::runtime_error("not every row arrived");
        nativeSeconds += native;
        engineSeconds += routed;
    }
    std::printf("  the engine adds %.1f%% to the native transfer (two rounds)\n\n",
                100.0 * (engineSeconds - nativeSeconds) / nativeSeconds);
    ExecuteDirect(pg, "DROP TABLE bench_route_target");
    CloseDatabase(source);
    CloseDatabase(pg);
}

// The PostgreSQL side of the joins: rows ids with a text each.
std::int32_t makePgJoinTable(const bench::TestServers& servers, const std::string& count) {
    const std::int32_t pg = OpenDatabase(servers.pgNative().c_str());
    ExecuteDirect(pg, "DROP TABLE bench_join_pg");
    nativeExecute(pg, "CREATE TABLE bench_join_pg (id INTEGER PRIMARY KEY, v VARCHAR(40))");
    nativeExecute(pg, "INSERT INTO bench_join_pg SELECT g, 'pg-' || g FROM generate_series(1, " + count + ") g");
    return pg;
}

// The reference's join inside SQLite on the local copies, every value read, printed beside
// the routed join; copied: the time the copies took to make.
void compareWithLocalJoin(const std::string& copies, const std::string& join, const char* copiesTitle, long long rows,
                          double copied, double routed, long long routedRows) {
    SqliteFile local(copies);
    long long localRows = 0;
    const double joined = bench::secondsOf([&] { localRows = local.readAll(join); });
    const double inside = copied + joined;
    bench::printRate(copiesTitle, rows, copied, 46);
    bench::printRate("the same join inside SQLite on them", localRows, joined, 46);
    bench::printRate("copies and join together", localRows, inside, 46);
    if (localRows != routedRows) throw std::runtime_error("the two joins give other row counts");
    std::printf("  the routed join takes %.1f times the local copies and join (goal: at most 5)\n\n", routed / inside);
}

void crossJoin(zelk::ITarnwick& engine, const bench::TestServers& servers, const std::string& liteFile,
               long long rows) {
    std::printf("Join of %lld PostgreSQL rows with %lld SQLite rows\n", rows, rows);
    const std::string count = std::to_string(rows);
    SqliteFile lite(liteFile);
    lite.run("CREATE TABLE bench_join_lite (id INTEGER PRIMARY KEY, w VARCHAR(40))");
    lite.run("INSERT INTO bench_join_lite WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
             count + ") SELECT i, 'lite-' || i FROM s");
    const std::int32_t pg = makePgJoinTable(servers, count);

    std::string join = "select p.id, p.v, l.w from [pg].bench_join_pg p, [lite].bench_join_lite l where p.id = l.id";
    long long routedRows = 0;
    const double routed = bench::secondsOf([&] { routedRows = engine.SQLRead(join)->recordCount(); });
    bench::printRate("engine SQLRead across two aliases", routedRows, routed, 46);

    // The reference: local copies of both tables made in one SQLite file (the PostgreSQL table
    // by psql \copy and sqlite3 .import, the SQLite one by ATTACH), joined there with every
    // value read; the making of the copies is timed with the join.
    const std::string copies = servers.folder + "/bench_join_copies.sqlite";
    const std::string csv = servers.folder + "/bench_join_pg.csv";
    std::filesystem::remove(copies);
    const double copied = bench::secondsOf([&] {
        bench::runShell(servers.psql() + " -c \"\\copy bench_join_pg TO '" + csv + "' CSV\"");
        SqliteFile local(copies);
        local.run("CREATE TABLE bench_join_pg (id INTEGER PRIMARY KEY, v VARCHAR(40))");
        local.run("ATTACH DATABASE '" + liteFile + "' AS lite");
        local.run("CREATE TABLE bench_join_lite AS SELECT * FROM lite.bench_join_lite");
        local.run("DETACH DATABASE lite");
        bench::runShell("sqlite3 '" + copies + "' '.import --csv " + csv + " bench_join_pg'");
    });
    compareWithLocalJoin(copies, "select p.id, p.v, l.w from bench_join_pg p, bench_join_lite l where p.id = l.id",
                         "local copies: psql \\copy, .import, ATTACH", rows, copied, routed, routedRows);
    ExecuteDirect(pg, "DROP TABLE bench_join_pg");
    CloseDatabase(pg);
}

void serverJoin(zelk::ITarnwick& engine, const bench::TestServers& servers, long long rows) {
    std::printf("Join of %lld PostgreSQL rows with %lld MariaDB rows\n", rows, rows);
    const std::string count = std::to_string(rows);
    const std::int32_t pg = makePgJoinTable(servers, count);
    bench::runShell(
        servers.mariadb("DROP TABLE IF EXISTS bench_join_maria; "
                        "CREATE TABLE bench_join_maria (id INTEGER PRIMARY KEY, w VARCHAR(40)); "
                        "INSERT INTO bench_join_maria SELECT seq, CONCAT('maria-', seq) FROM seq_1_to_" +
                        count));

    std::string join = "select p.id, p.v, m.w from [pg].bench_join_pg p, [maria].bench_join_maria m where p.id = m.id";
    long long routedRows = 0;
    const double routed = bench::secondsOf([&] { routedRows = engine.SQLRead(join)->recordCount(); });
    bench::printRate("engine SQLRead across two server aliases", routedRows, routed, 46);

    // The reference: both tables copied into one SQLite file by their own clients and
    // sqlite3 .import, joined there with every value read; the copies' making is timed.
    const std::string copies = servers.folder + "/bench_server_join_copies.sqlite";
    const std::string pgCsv = servers.folder + "/bench_join_pg.csv";
    const std::string mariaTsv = servers.folder + "/bench_join_maria.tsv";
    std::filesystem::remove(copies);
    const double copied = bench::secondsOf([&] {
        bench::runShell(servers.psql() + " -c \"\\copy bench_join_pg TO '" + pgCsv + "' CSV\"");
        bench::runShell(servers.mariadb("SELECT id, w FROM bench_join_maria") + " --batch --skip-column-names > '" +
                        mariaTsv + "'");
        SqliteFile local(copies);
        local.run("CREATE TABLE bench_join_pg (id INTEGER PRIMARY KEY, v VARCHAR(40))");
        local.run("CREATE TABLE bench_join_maria (id INTEGER PRIMARY KEY, w VARCHAR(40))");
        bench::runShell("sqlite3 '" + copies + "' '.import --csv " + pgCsv + " bench_join_pg' '.mode tabs' '.import " +
                        mariaTsv + " bench_join_maria'");
    });
    if (routedRows != rows) throw std::runtime_error("the routed join gives another row count");
    compareWithLocalJoin(copies, "select p.id, p.v, m.w from bench_join_pg p, bench_join_maria m where p.id = m.id",
                         "local copies: psql \\copy, mariadb, .import", rows, copied, routed, routedRows);
    ExecuteDirect(pg, "DROP TABLE bench_join_pg");
    bench::runShell(servers.mariadb("DROP TABLE bench_join_maria"));
    CloseDatabase(pg);
}

void longTextRead(zelk::ITarnwick& engine, const bench::TestServers& servers, long long rows) {
    std::printf("Read of %lld PostgreSQL rows with a text column\n", rows);
    const std::int32_t pg = OpenDatabase(servers.pgNative().c_str());
    ExecuteDirect(pg, "DROP TABLE bench_long_pg");
    nativeExecute(pg, "CREATE TABLE bench_long_pg (id INTEGER PRIMARY KEY, body TEXT)");
    nativeExecute(pg, "INSERT INTO bench_long_pg SELECT g, repeat('body ', 20) || g FROM generate_series(1, " +
                          std::to_string(rows) + ") g");
    std::string query = "pg: select id, body from bench_long_pg";
    long long routedRows = 0;
    const double routed = bench::secondsOf([&] { routedRows = engine.SQLRead(query)->recordCount(); });
    bench::printRate("engine SQLRead (native link, then ADO)", routedRows, routed, 46);
    auto connection = ado::Connection::create();
    connection->open("DSN=" + servers.pgDsn + ";UID=" + servers.pgUser + ";PWD=" + servers.pgPassword);
    long long adoRows = 0;
    const double alone =
        bench::secondsOf([&] { adoRows = connection->execute("select id, body from bench_long_pg")->recordCount(); });
    bench::printRate("the ODBC provider's read alone", adoRows, alone, 46);
    std::printf("  the engine's read takes %.2f times the provider's\n\n", routed / alone);
    connection->close();
    ExecuteDirect(pg, "DROP TABLE bench_long_pg");
    CloseDatabase(pg);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
        const long long joinRows = argc > 2 ? std::atoll(argv[2]) : 100000;
        const bench::TestServers servers;
        const std::string liteFile = bench::freshEngineHome(servers, "routing-bench-home", "bench_source.sqlite");

        auto engine = zelk::CreateTarnwick();
        engine->AddDbAlias("pg", "", servers.pgDsn, servers.pgUser, servers.pgPassword);
        engine->AddDbAlias("lite", liteFile, "", "", "");
        if (servers.mariaDsn.empty()) throw std::runtime_error("the MariaDB test server does not run");
        engine->AddDbAlias("maria", "", servers.mariaDsn, servers.mariaUser, servers.mariaPassword);
        insertSelect(*engine, servers, liteFile, rows);
        crossJoin(*engine, servers, liteFile, joinRows);
        serverJoin(*engine, servers, joinRows);
        longTextRead(*engine, servers, joinRows);
        return 0;
    } catch (const automation::EngineError& error) {
        std::fprintf(stderr, "routing_bench: %s\n", error.description().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "routing_bench: %s\n", error.what());
    }
    return 1;
}
