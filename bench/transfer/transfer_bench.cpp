// Rows per second and maximum resident size of the native transfers, beside what a user would
// pick instead: a bare ODBC loop with 500-row arrays, psql's \copy, pgloader (when installed)
// and the sqlite3 shell. The same rows (integer, varchar(40), numeric(12,2), timestamp,
// varchar(200)) go from SQLite into PostgreSQL, MariaDB and SQLite, and from PostgreSQL into
// SQLite; rows with a 2 KB text and a 10 KB binary value besides go from SQLite into
// PostgreSQL by the multi-row INSERT and by COPY in turns (ROUNDS runs of each), beside the
// sqlite3 -csv | psql \copy pipe, psql's binary \copy out of the server's own copy of the rows
// piped into its binary \copy in (each reference making its data in the time, as the roads read
// theirs), and pgloader on the same rows, and from SQLite and from
// PostgreSQL into SQLite, beside the sqlite3 shell's ATTACH and INSERT ... SELECT of the same
// rows. Into MariaDB, parameter arrays and one INSERT of many rows run in turns (ROUNDS runs of
// each, every other round in the opposite order) on plain rows and rows with long values from
// SQLite and from PostgreSQL, on chosen rows and on the staging of a set update, with the
// transfer's and the server's CPU time. Each road runs in a process of its own, and each
// target is checked by counting it and summing each of its columns against the source; a road
// of the library whose target differs (or that fails) fails the run. "As before" is the road
// the transfers took before COPY and multi-row INSERTs: parameter arrays from a source whose
// driver holds the whole result.
// The roads taken run again on LARGE_ROWS rows, to show that their memory does not grow with
// the rows. Run through bench/transfer/run.sh [ROWS] [ROW_PATH_ROWS] [LARGE_ROWS] [LONG_ROWS] [SECTIONS] [ROUNDS],
// which starts the private test servers and sets the data sources this program reads from the
// environment; SECTIONS, when given, runs only the sections whose titles hold that text.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "bare_odbc_copy.h"
#include "bench_services.h"
#include "mariadb_roads.h"
#include "transfer_roads.h"
#include "transfer_sections.h"

namespace {

using namespace transfer_bench;

std::string env(const char* name) { return bench::requiredEnv(name); }

void printMemory(const char* road, long smallMb, long largeMb, long long rows, long long largeRows) {
    if (smallMb <= 0 || largeMb <= 0) return;
    std::printf("  %-40s max RSS %5ld MB at %lld rows, %5ld MB at %lld rows (%+.0f%%, at most 10%%)\n", road, smallMb,
                rows, largeMb, largeRows, 100.0 * (static_cast<double>(largeMb) - smallMb) / smallMb);
}

// The roads rows with long values may take into PostgreSQL, each run in turns.
const std::string kLongTaken = "COPY (the road taken)";
const std::string kLongCopy = "multi-row INSERT";
// Plain rows into PostgreSQL: the road taken and the pipe, in turns.
const std::string kCopyTaken = "COPY (the road taken)";
const std::string kPipe = "sqlite3 -csv | psql \\copy (the pipe)";
// Rows with long values: psql's binary \copy out of the server's copy of them, into its binary
// \copy in.
const std::string kBinaryPipe = "psql binary \\copy out | psql binary \\copy in";

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
        const long long fewRows = argc > 2 ? std::atoll(argv[2]) : 20000;
        const long long largeRows = argc > 3 ? std::atoll(argv[3]) : 3000000;
        const long long longRows = argc > 4 ? std::atoll(argv[4]) : 50000;
        if (argc > 5) sectionFilter = argv[5];
        const int rounds = argc > 6 ? std::max(1, std::atoi(argv[6])) : 3;
        const std::string sourceFile = env("TARNWICK_TEST_SQLITE_FILE");
        const bench::TestServers servers;
        const std::string pgLogOn = ";uid=" + servers.pgUser + ";pwd=" + servers.pgPassword;
        const std::string mariaLogOn =
            ";uid=" + env("TARNWICK_TEST_MARIADB_UID") + ";pwd=" + env("TARNWICK_TEST_MARIADB_PWD");
        const std::string targetFile = servers.folder + "/bench_target.sqlite";
        std::fclose(std::fopen(targetFile.c_str(), "w"));

        const Database sqlite{"SQLite",    "DRIVER=SQLite3;Database=" + sourceFile,
                              sourceFile,  "dsn=" + env("TARNWICK_TEST_SQLITE_DSN"),
                              "TIMESTAMP", "length"};
        const Database sqliteTarget{
            "SQLite", "DRIVER=SQLite3;Database=" + targetFile, targetFile, targetFile, "TIMESTAMP", "length"};
        const Database pg{"PostgreSQL",
                          "DSN=" + servers.pgDsn + pgLogOn,
                          "dsn=" + servers.pgDsn + pgLogOn,
                          "dsn=" + env("TARNWICK_TEST_PG_WHOLE_RESULTS_DSN") + pgLogOn,
                          "TIMESTAMP",
                          "char_length",
                          "BYTEA",
                          [&servers] { return servers.pgCpuSeconds(); }};
        const Database maria{"MariaDB",
                             "DSN=" + env("TARNWICK_TEST_MARIADB_DSN") + mariaLogOn,
                             "dsn=" + env("TARNWICK_TEST_MARIADB_DSN") + mariaLogOn,
                             "",
                             "DATETIME",
                             "char_length",
                             "BLOB",
                             [&servers] { return servers.mariaCpuSeconds(); }};

        std::printf(
            "%lld rows of (integer, varchar(40), numeric(12,2), timestamp, varchar(200)); row path and chosen "
            "rows on %lld\n",
            rows, fewRows);
        fillSource(sqlite, rows);
        const std::string csv = servers.folder + "/bench.csv";
        runTool("sqlite3 -csv '" + sourceFile + "' 'SELECT " + kColumns + " FROM bench_source' > '" + csv + "'", 0);

        const std::string fromSqlite = std::string("SELECT ") + kColumns + " FROM bench_source";
        const std::string insert = std::string("INSERT INTO bench_target") + kInsert;
        // The roads through the SQLite driver alone, as before SQLite files were written through
        // SQLite's own interface.
        auto throughDriver = [](vumo::RoadSettings roads) {
            roads.sqliteFile = false;
            roads.attach = false;
            roads.sqliteSource = false;
            return roads;
        };
        const vumo::RoadSettings before = throughDriver({false, false, 10000, false}), now{},
                                 multiRow = throughDriver({false, true}), driverRoads = throughDriver({});
        vumo::RoadSettings longMultiRow;
        longMultiRow.copy = false;
        vumo::RoadSettings sqliteInterface;
        sqliteInterface.attach = false;
        auto road = [](std::string title, std::function<long long()> work, long long limit = 0) {
            return Road{std::move(title), std::move(work), limit};
        };
        auto tool = [&](std::string title, std::string command, std::string table, long long moved) {
            return Road{std::move(title), [command, moved] { return runTool(command, moved); }, 0, true,
                        std::move(table)};
        };

        vumo::RoadSettings driverSource;
        driverSource.sqliteSource = false;
        // The COPY road and the pipe a user would run instead (the CSV made and loaded in one
        // go), in turns.
        const std::vector<Road> copyAndPipe =
            inTurns({road(kCopyTaken, [&] { return transfer(sqlite.native, pg.native, fromSqlite, insert, now); }),
                     tool(kPipe,
                          "sqlite3 -csv '" + sourceFile + "' 'SELECT " + kColumns + " FROM bench_source' | " +
                              servers.psql("\\copy bench_pipe FROM STDIN CSV"),
                          "bench_pipe", rows)},
                    rounds);
        std::vector<Road> intoPostgres = {
            road("as before: whole-result source, parameter arrays",
                 [&] { return transfer(sqlite.nativeWhole, pg.native, fromSqlite, insert, before); }),
            road("COPY (the road taken)", [&] { return transfer(sqlite.native, pg.native, fromSqlite, insert, now); }),
            road("COPY, rows read through the SQLite driver (as before)",
                 [&] { return transfer(sqlite.native, pg.native, fromSqlite, insert, driverSource); }),
            road("multi-row INSERT", [&] { return transfer(sqlite.native, pg.native, fromSqlite, insert, multiRow); }),
            road("bare ODBC loop, 500-row arrays",
                 [&] { return bareArrayCopy(sqlite.odbc, pg.odbc, fromSqlite, insert); }),
            tool("psql \\copy of the same rows (CSV made beforehand)",
                 servers.psql("\\copy bench_copy FROM '" + csv + "' CSV"), "bench_copy", rows),
            road(
                "row path (TransferBlobData)",
                [&] {
                    return transfer(sqlite.native, pg.native, fromSqlite + " WHERE id <= " + std::to_string(fewRows),
                                    insert, now, true);
                },
                fewRows),
        };
        if (std::system("command -v pgloader > /dev/null") == 0) {
            Road loader = tool("pgloader " + std::string("(SQLite file to PostgreSQL)"),
                               "pgloader --quiet --root-dir '" + servers.folder + "/pgloader' 'sqlite://" + sourceFile +
                                   "' 'pgsql://" + servers.pgUser + ":" + servers.pgPassword +
                                   "@127.0.0.1:" + servers.pgPort + "/" + servers.pgDatabase + "' > /dev/null",
                               "bench_source", rows);
            loader.toolMakesTable = true;
            execute(pg, "DROP TABLE bench_source", true);
            intoPostgres.insert(intoPostgres.begin() + 6, loader);
        }
        intoPostgres.insert(intoPostgres.end(), copyAndPipe.begin(), copyAndPipe.end());
        const Results postgres = runSection({"SQLite to PostgreSQL", &sqlite, "bench_source", &pg, intoPostgres});
        execute(pg, "DROP TABLE bench_back_source", true);
        if (postgres.empty()) {
            // The section that fills it did not run: psql \copy fills it here.
            freshTable(pg, "bench_back_source");
            runTool(servers.psql("\\copy bench_back_source FROM '" + csv + "' CSV") + " > /dev/null", 0);
        } else {
            execute(pg, "ALTER TABLE bench_copy RENAME TO bench_back_source");
        }

        // Long columns, from a file of their own (pgloader moves every table of the file).
        const std::string longFile = servers.folder + "/bench_long.sqlite";
        std::fclose(std::fopen(longFile.c_str(), "w"));
        // Declared LONGVARBINARY, which the SQLite driver reports as long (BLOB it reports as 255
        // bytes), so that the row path as before can move the rows.
        const Database sqliteLong{
            "SQLite",       "DRIVER=SQLite3;Database=" + longFile, longFile, longFile, "TIMESTAMP", "length",
            "LONGVARBINARY"};
        Results longPostgres, longIntoSqlite, longBackIntoSqlite;
        const char* const longTaken[2] = {"the road taken (ATTACH, INSERT ... SELECT inside SQLite)",
                                          "TransferData (the road taken: the row path)"};
        if (longRows > 0) {
            fillLongSource(sqliteLong, longRows);
            const std::string longCsv = servers.folder + "/bench_long.csv";
            // The rows as CSV, the binary values as bytea's hexadecimal text.
            const std::string longCsvSelect =
                "\"SELECT id, name, amount, stamp, note, body, '\\x' || hex(data) FROM bench_long\"";
            runTool("sqlite3 -csv '" + longFile + "' " + longCsvSelect + " > '" + longCsv + "'", 0);
            // The server's own intake of such rows, the bound of every road: the same rows in a
            // table of the server copied into another inside it, and sent by psql's \copy in
            // binary form (raw bytes instead of hex text), read out of that table by psql's binary
            // \copy in the same time.
            execute(pg, "DROP TABLE bench_long_server", true);
            execute(pg, "CREATE TABLE bench_long_server" + tableDefinition("TIMESTAMP", "BYTEA"));
            runTool(servers.psql("\\copy bench_long_server FROM '" + longCsv + "' CSV"), 0);
            const std::string fromLong = std::string("SELECT ") + kLongColumns + " FROM bench_long";
            const std::string longInsert = std::string("INSERT INTO bench_target") + kLongInsert;
            const std::string few = " WHERE id <= " + std::to_string(std::min(fewRows, longRows));
            std::vector<Road> longRoads = {
                road(
                    "row path (TransferBlobData), as before",
                    [&] { return transfer(sqliteLong.native, pg.native, fromLong + few, longInsert, now, true); },
                    std::min(fewRows, longRows)),
                road(
                    "chosen rows (TransferChosenData)",
                    [&] {
                        return chosenTransfer(sqliteLong.native, pg.native, "bench_long", std::min(fewRows, longRows),
                                              longInsert, kLongColumns);
                    },
                    std::min(fewRows, longRows)),
                tool(kPipe,
                     "sqlite3 -csv '" + longFile + "' " + longCsvSelect + " | " +
                         servers.psql("\\copy bench_long_copy FROM STDIN CSV"),
                     "bench_long_copy", longRows),
                tool(kBinaryPipe,
                     servers.psql("\\copy bench_long_server TO STDOUT (FORMAT binary)") + " | " +
                         servers.psql("\\copy bench_long_binary FROM STDIN (FORMAT binary)"),
                     "bench_long_binary", longRows),
                tool("INSERT ... SELECT inside the server",
                     servers.psql("INSERT INTO bench_long_inside SELECT * FROM bench_long_server"), "bench_long_inside",
                     longRows),
            };
            // The two roads for such rows, in turns on the same rows.
            for (int round = 1; round <= rounds; ++round) {
                const std::string run = ", run " + std::to_string(round);
                longRoads.insert(
                    longRoads.begin() + 2 * round - 1,
                    {road(kLongTaken + run,
                          [&] { return transfer(sqliteLong.native, pg.native, fromLong, longInsert, now); }),
                     road(kLongCopy + run,
                          [&] { return transfer(sqliteLong.native, pg.native, fromLong, longInsert, longMultiRow); })});
            }
            if (std::system("command -v pgloader > /dev/null") == 0) {
                Road loader = tool("pgloader (SQLite file to PostgreSQL)",
                                   "pgloader --quiet --with 'batch rows = 1000' --with 'prefetch rows = 1000' "
                                   "--cast 'type longvarbinary to bytea drop typemod' --root-dir '" +
                                       servers.folder + "/pgloader' 'sqlite://" + longFile + "' 'pgsql://" +
                                       servers.pgUser + ":" + servers.pgPassword + "@127.0.0.1:" + servers.pgPort +
                                       "/" + servers.pgDatabase + "' > /dev/null",
                                   "bench_long", longRows);
                loader.toolMakesTable = true;
                execute(pg, "DROP TABLE bench_long", true);
                longRoads.push_back(loader);
            }
            longPostgres = runSection({"SQLite to PostgreSQL, " + std::to_string(longRows) +
                                           " rows with a 2 KB text and a 10 KB binary value",
                                       &sqliteLong, "bench_long", &pg, longRoads, true});
            execute(pg, "DROP TABLE bench_long", true);
            mariaDbTurns(sqliteLong, "bench_long", maria, longRows, true, rounds);
            mariaDbTurns(pg, "bench_long_server", maria, longRows, true, rounds);
            mariaDbChosenTurns(sqliteLong, "bench_long", maria, std::min(fewRows, longRows), true, rounds);
            for (const char* table : {"bench_long_copy", "bench_long_binary", "bench_long_inside", "bench_long_server"})
                execute(pg, std::string("DROP TABLE ") + table, true);

            // The same rows into SQLite: from the SQLite file, and from a PostgreSQL table that
            // psql \copy filled with them.
            const std::string longInto = " rows with a 2 KB text and a 10 KB binary value into SQLite";
            const std::string longShell = "sqlite3 '" + targetFile + "' \"ATTACH '" + longFile +
                                          "' AS s; INSERT INTO bench_target SELECT " + kLongColumns +
                                          " FROM s.bench_long\"";
            // Chosen rows: every source row, read in sets and, as before, once per control row.
            auto withChosenRows = [&](std::vector<Road> roads, const std::string& source, const char* table) {
                for (const bool oneByOne : {false, true})
                    roads.insert(roads.end() - (roads.back().tool ? 1 : 0),
                                 road(oneByOne ? "chosen rows, source read once per control row (as before)"
                                               : "chosen rows (TransferChosenData: sets, SQLite interface)",
                                      [&, source, table, oneByOne] {
                                          return chosenTransfer(source, sqliteTarget.native, table, longRows,
                                                                longInsert, kLongColumns, oneByOne);
                                      }));
                return roads;
            };
            longIntoSqlite = runSection(
                {"SQLite to SQLite, " + std::to_string(longRows) + longInto, &sqliteLong, "bench_long", &sqliteTarget,
                 withChosenRows(
                     {road(
                          "row path (TransferBlobData), as before",
                          [&] {
                              return transfer(sqliteLong.native, sqliteTarget.native, fromLong + few, longInsert, now,
                                              true);
                          },
                          std::min(fewRows, longRows)),
                      road("TransferData without ATTACH (the row path)",
                           [&] {
                               return transfer(sqliteLong.native, sqliteTarget.native, fromLong, longInsert,
                                               sqliteInterface);
                           }),
                      road(longTaken[0],
                           [&] { return transfer(sqliteLong.native, sqliteTarget.native, fromLong, longInsert, now); }),
                      tool("sqlite3 shell: ATTACH, INSERT ... SELECT", longShell, "bench_target", longRows)},
                     sqliteLong.native, "bench_long"),
                 true});
            const std::string longBack = "PostgreSQL to SQLite, " + std::to_string(longRows) + longInto;
            if (runs(longBack)) {
                freshTable(pg, "bench_long_back", true);
                runTool(servers.psql("\\copy bench_long_back FROM '" + longCsv + "' CSV") + " > /dev/null", 0);
            }
            const std::string fromLongBack = std::string("SELECT ") + kLongColumns + " FROM bench_long_back";
            longBackIntoSqlite = runSection(
                {longBack, &pg, "bench_long_back", &sqliteTarget,
                 withChosenRows(
                     {road(longTaken[1],
                           [&] { return transfer(pg.native, sqliteTarget.native, fromLongBack, longInsert, now); })},
                     pg.native, "bench_long_back"),
                 true});
            execute(pg, "DROP TABLE bench_long_back", true);
            std::remove(longFile.c_str());
            std::remove(longCsv.c_str());
        }

        const std::string mariaTaken = mariaDbRoadTaken();
        const Results mariadb = runSection(
            {"SQLite to MariaDB",
             &sqlite,
             "bench_source",
             &maria,
             {road("as before: whole-result source, parameter arrays",
                   [&] { return transfer(sqlite.nativeWhole, maria.native, fromSqlite, insert, before); }),
              road(mariaTaken, [&] { return transfer(sqlite.native, maria.native, fromSqlite, insert, now); }),
              road("multi-row INSERT",
                   [&] { return transfer(sqlite.native, maria.native, fromSqlite, insert, mariaDbOtherRoad()); }),
              road("bare ODBC loop, 500-row arrays",
                   [&] { return bareArrayCopy(sqlite.odbc, maria.odbc, fromSqlite, insert); })}});
        // Both roads into MariaDB in turns, on fewer rows.
        const long long turnRows = std::min(rows, 10 * fewRows);
        mariaDbTurns(sqlite, "bench_source", maria, turnRows, false, rounds);
        mariaDbTurns(pg, "bench_back_source", maria, turnRows, false, rounds);
        mariaDbChosenTurns(sqlite, "bench_source", maria, fewRows, false, rounds);
        mariaDbSetUpdateTurns(sqlite, maria, fewRows, rounds);

        const Results intoSqlite = runSection(
            {"SQLite to SQLite",
             &sqlite,
             "bench_source",
             &sqliteTarget,
             {road("as before: whole-result source, parameter arrays",
                   [&] { return transfer(sqlite.nativeWhole, sqliteTarget.native, fromSqlite, insert, before); }),
              road("multi-row INSERT through the driver",
                   [&] { return transfer(sqlite.native, sqliteTarget.native, fromSqlite, insert, driverRoads); }),
              road("SQLite interface, one INSERT prepared once",
                   [&] { return transfer(sqlite.native, sqliteTarget.native, fromSqlite, insert, sqliteInterface); }),
              road("ATTACH, INSERT ... SELECT inside SQLite (the road taken)",
                   [&] { return transfer(sqlite.native, sqliteTarget.native, fromSqlite, insert, now); }),
              road("bare ODBC loop, 500-row arrays",
                   [&] { return bareArrayCopy(sqlite.odbc, sqliteTarget.odbc, fromSqlite, insert); }),
              tool("sqlite3 shell: ATTACH, INSERT ... SELECT",
                   "sqlite3 '" + targetFile + "' \"ATTACH '" + sourceFile + "' AS s; INSERT INTO bench_target SELECT " +
                       kColumns + " FROM s.bench_source\"",
                   "bench_target", rows)}});

        const std::string fromPostgres = std::string("SELECT ") + kColumns + " FROM bench_back_source";
        const std::string few = std::to_string(fewRows);
        const Results back = runSection(
            {"PostgreSQL to SQLite",
             &pg,
             "bench_back_source",
             &sqliteTarget,
             {road("as before: whole-result source, parameter arrays",
                   [&] { return transfer(pg.nativeWhole, sqliteTarget.native, fromPostgres, insert, before); }),
              road("source in blocks, multi-row INSERT through the driver",
                   [&] { return transfer(pg.native, sqliteTarget.native, fromPostgres, insert, driverRoads); }),
              road("source in blocks, SQLite interface (the road taken)",
                   [&] { return transfer(pg.native, sqliteTarget.native, fromPostgres, insert, now); }),
              road("bare ODBC loop, 500-row arrays",
                   [&] { return bareArrayCopy(pg.odbc, sqliteTarget.odbc, fromPostgres, insert); }),
              road(
                  "row path (TransferBlobData)",
                  [&] {
                      return transfer(pg.native, sqliteTarget.native, fromPostgres + " WHERE id <= " + few, insert, now,
                                      true);
                  },
                  fewRows),
              road(
                  "chosen rows (TransferChosenData), source read whole",
                  [&] {
                      return chosenTransfer(pg.nativeWhole, sqliteTarget.native, "bench_back_source", fewRows, insert);
                  },
                  fewRows),
              road(
                  "chosen rows (TransferChosenData), source in blocks",
                  [&] { return chosenTransfer(pg.native, sqliteTarget.native, "bench_back_source", fewRows, insert); },
                  fewRows),
              road(
                  "chosen rows, source read once per control row (as before)",
                  [&] {
                      return chosenTransfer(pg.native, sqliteTarget.native, "bench_back_source", fewRows, insert,
                                            kColumns, true);
                  },
                  fewRows)}});
        execute(pg, "DROP TABLE bench_back_source", true);
        execute(pg, "DROP TABLE bench_target", true);

        // The roads taken again on largeRows rows: their memory must not grow with the rows.
        Results large[4];
        const char* const taken[4] = {"COPY (the road taken)", mariaTaken.c_str(),
                                      "ATTACH, INSERT ... SELECT inside SQLite (the road taken)",
                                      "source in blocks, SQLite interface (the road taken)"};
        if (largeRows > 0) {
            fillSource(sqlite, largeRows);
            const std::string title = " (" + std::to_string(largeRows) + " rows)";
            large[0] = runSection({"SQLite to PostgreSQL" + title, &sqlite, "bench_source", &pg, {road(taken[0], [&] {
                                       return transfer(sqlite.native, pg.native, fromSqlite, insert, now);
                                   })}});
            large[1] = runSection({"SQLite to MariaDB" + title, &sqlite, "bench_source", &maria, {road(taken[1], [&] {
                                       return transfer(sqlite.native, maria.native, fromSqlite, insert, now);
                                   })}});
            large[2] =
                runSection({"SQLite to SQLite" + title, &sqlite, "bench_source", &sqliteTarget, {road(taken[2], [&] {
                                return transfer(sqlite.native, sqliteTarget.native, fromSqlite, insert, now);
                            })}});
            execute(pg, "DROP TABLE bench_back_source", true);
            execute(pg, "ALTER TABLE bench_target RENAME TO bench_back_source");
            large[3] = runSection(
                {"PostgreSQL to SQLite" + title, &pg, "bench_back_source", &sqliteTarget, {road(taken[3], [&] {
                     return transfer(pg.native, sqliteTarget.native, fromPostgres, insert, now);
                 })}});
            execute(pg, "DROP TABLE bench_back_source", true);
            execute(maria, "DROP TABLE bench_target", true);
        }

        const double copyRate = rateOf(postgres, "COPY (the road taken)");
        const double loaderRate = rateOf(postgres, "pgloader (SQLite file to PostgreSQL)");
        std::printf("\nGoals\n");
        if (loaderRate > 0)
            std::printf("  into PostgreSQL: %.1f times pgloader's rate (at least 3)\n", copyRate / loaderRate);
        const double pipeSeconds = medianSeconds(postgres, kPipe);
        if (pipeSeconds > 0) {
            printTurns(postgres, "plain rows", kCopyTaken, kPipe);
            std::printf(
                "  into PostgreSQL: %.2f times the sqlite3 -csv | psql \\copy pipe's time, medians of the turns "
                "(at most 1.0)\n",
                medianSeconds(postgres, kCopyTaken) / pipeSeconds);
        }
        const double driverRate = rateOf(postgres, "COPY, rows read through the SQLite driver (as before)");
        if (driverRate > 0)
            std::printf("  into PostgreSQL: %.2f times the rate with the rows read through the SQLite driver\n",
                        copyRate / driverRate);
        const double longRate = medianRate(longPostgres, kLongTaken);
        if (longRate > 0) {
            printTurns(longPostgres, "with long columns", kLongTaken, kLongCopy);
            // rows a hundred times as large: their rates tell the cost of the long values, not a goal
            std::printf(
                "  into PostgreSQL with long columns: plain rows go %.2f times as many a second (rows of "
                "other sizes: no goal)\n",
                copyRate / longRate);
            // The reference that carries the same bytes: the road takes such rows in COPY's binary
            // form, as psql's binary \copy sends them; the CSV form sends each byte as two digits.
            // Both read their rows in the time they are measured by.
            const double longBinary = rateOf(longPostgres, kBinaryPipe);
            if (longBinary > 0)
                std::printf(
                    "  with long columns: %.2f times the rate of psql's binary \\copy out piped into its binary "
                    "\\copy in (binary COPY beside binary COPY)\n",
                    longRate / longBinary);
            const double longLoader = rateOf(longPostgres, "pgloader (SQLite file to PostgreSQL)");
            if (longLoader > 0)
                std::printf("  with long columns: %.2f times pgloader's rate\n", longRate / longLoader);
            else
                std::printf(
                    "  with long columns: pgloader's rows differ from the source's (or it did not run): no goal "
                    "is measured against it\n");
            const double inside = rateOf(longPostgres, "INSERT ... SELECT inside the server");
            if (inside > 0)
                std::printf(
                    "  with long columns: the server itself takes in %.0f rows/s, the COPY road without them %.1f "
                    "times as many\n",
                    inside, copyRate / inside);
        }
        const char* asBefore = "as before: whole-result source, parameter arrays";
        if (!mariadb.empty())
            std::printf("  into MariaDB: %.1f times the road as before (at least 2)\n",
                        rateOf(mariadb, mariaTaken) / rateOf(mariadb, asBefore));
        if (!intoSqlite.empty())
            std::printf("  into SQLite: %.1f times the road as before (at least 2)\n",
                        rateOf(intoSqlite, taken[2]) / rateOf(intoSqlite, asBefore));
        if (!longIntoSqlite.empty())
            std::printf(
                "  long values SQLite to SQLite: %.0f rows/s (at least 100,000); the sqlite3 shell %.0f rows/s\n",
                rateOf(longIntoSqlite, longTaken[0]),
                rateOf(longIntoSqlite, "sqlite3 shell: ATTACH, INSERT ... SELECT"));
        if (!longBackIntoSqlite.empty())
            std::printf("  long values PostgreSQL to SQLite: %.0f rows/s (at least 100,000)\n",
                        rateOf(longBackIntoSqlite, longTaken[1]));
        const double shellSeconds = secondsOf(intoSqlite, "sqlite3 shell: ATTACH, INSERT ... SELECT");
        if (shellSeconds > 0)
            std::printf("  SQLite to SQLite: %.2f times the sqlite3 shell's time (at most 2)\n",
                        secondsOf(intoSqlite, taken[2]) / shellSeconds);
        const Results* const small[4] = {&postgres, &mariadb, &intoSqlite, &back};
        const char* const pairs[4] = {"SQLite to PostgreSQL", "SQLite to MariaDB", "SQLite to SQLite",
                                      "PostgreSQL to SQLite"};
        for (int i = 0; i < 4 && largeRows > 0; ++i)
            printMemory(pairs[i], maxResidentMbOf(*small[i], taken[i]), maxResidentMbOf(large[i], taken[i]), rows,
                        largeRows);
        for (const std::string& wrong : wrongRoads) std::printf("FAILED: %s\n", wrong.c_str());
        return wrongRoads.empty() ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "transfer_bench: %s\n", error.what());
        return 1;
    }
}
