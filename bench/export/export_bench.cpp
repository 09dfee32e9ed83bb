// Usage: export_bench [rows [server rows]]   (1000000 and 100000 when not given)
//
// Makes a SQLite table of mixed columns (integer, varchar(40), numeric(12,2), timestamp,
// varchar(200)). First the query's rows are exported as they are read, through a forward-only
// recordset that holds one row at a time, as delimited text: its time and peak memory stand
// beside sqlite3 -csv and the CSV file's size. Then it reads the table into a recordset
// through the desktop database, and times the engine's exports of that recordset: delimited text, XML rowset, an .xlsx
// workbook and a table of the application database. Beside them, in the same run, the sqlite3 shell reads the table and
// writes it as CSV, and reads that CSV back into a new table; the load plus an export is the engine's side of the same
// work. Every output's rows are counted. For each export the process's peak resident size is reset first, so the peak
// printed is what the recordset and that export held at most; the line below it is the export's own memory. Saving as a
// table is shown beside the way it went before: one INSERT executed through the ADO layer for each row, in one
// transaction. When the private test servers run (as bench/export/run.sh starts them), the first server rows rows are
// saved as tables of a PostgreSQL and a MariaDB alias too, both ways, and each saved table's rows counted.
//
// Goals: the query exported as it is read within 1.5 times sqlite3 -csv's time, its peak memory
// within twice the CSV file's size; the held recordset's memory near the data's own size; the
// exports' own memory flat as rows grow (bench/export/run.sh runs 100,000, 1,000,000 and 3,000,000 rows). A sheet holds
// at most 1,048,575 rows beside its header, so the .xlsx export refuses the largest size.

#include "bench_services.h"

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "zelk/tarnwick.h"

#include <malloc.h>
#include <sqlite3.h>

#include <stdio.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long statusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::char_traits<char>::length(key));
    return -1;
}

// Memory that an earlier export freed goes back to the system first, so that the peak is this
// export's own.
void resetPeak() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

void makeTable(const std::string& path, long rows) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    exec(db,
         "create table t (id integer not null, name varchar(40), amount numeric(12,2), placed timestamp, note "
         "varchar(200))");
    exec(db, "begin");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into t values (?, ?, ?, ?, ?)", -1, &insert, nullptr);
    char text[64];
    for (long i = 1; i <= rows; ++i) {
        sqlite3_bind_int64(insert, 1, i);
        std::snprintf(text, sizeof text, "customer %ld & sons", i % 5000);
        sqlite3_bind_text(insert, 2, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, static_cast<double>(i % 100000) / 100.0);
        std::snprintf(text, sizeof text, "2024-%02ld-%02ld 10:11:%02ld", i % 12 + 1, i % 28 + 1, i % 60);
        sqlite3_bind_text(insert, 4, text, -1, SQLITE_TRANSIENT);
        if (i % 10 == 0)
            sqlite3_bind_null(insert, 5);
        else
            sqlite3_bind_text(insert, 5,
                              i % 3 ? "a plain note of some length, as an order's remark would be written by a clerk"
                                    : "note, with \"quotes\"",
                              -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "commit");
    sqlite3_close(db);
}

// How often the text occurs in what the shell command writes (read back, never assumed).
long countInOutput(const std::string& command, const std::string& text) {
    return static_cast<long>(bench::countInOutput(command, text));
}

long sqliteCount(const std::string& database, const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    sqlite3_stmt* count = nullptr;
    long rows = -1;
    if (sqlite3_prepare_v2(db, ("select count(*) from " + table).c_str(), -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        rows = static_cast<long>(sqlite3_column_int64(count, 0));
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
}

void report(const char* what, long rows, double seconds, const std::string& file, long peakKb) {
    std::error_code ec;
    const auto size = !file.empty() && fs::exists(file, ec) ? fs::file_size(file, ec) : 0;
    std::printf("%-38s %8ld rows %8.3f s %10.0f rows/s %8.1f MB file", what, rows, seconds, rows / seconds,
                static_cast<double>(size) / 1e6);
    if (peakKb >= 0) std::printf("  peak RSS %7.1f MB", static_cast<double>(peakKb) / 1024);
    std::printf("\n");
}

long tableCount(ado::Connection& connection, const std::string& table) {
    auto count = connection.execute("select count(*) from " + table);
    const long rows = count->fields().item(std::size_t{0}).value().toInt32();
    count->close();
    return rows;
}

// The way a recordset was saved as a table before: the same columns, one INSERT executed
// through the ADO layer for each row (prepared again each time), in one transaction.
void saveRowByRow(ado::Recordset& rst, const std::shared_ptr<ado::Connection>& connection, const std::string& table,
                  const std::string& columns) {
    connection->execute("create table " + table + " " + columns, nullptr, ado::adExecuteNoRecords);
    auto insert = ado::Command::create();
    insert->setActiveConnection(connection);
    insert->setCommandText("insert into " + table + " values (?, ?, ?, ?, ?)");
    const ado::DataType types[] = {ado::adInteger, ado::adVarWChar, ado::adNumeric, ado::adDBTimeStamp,
                                   ado::adVarWChar};
    const std::int32_t sizes[] = {0, 40, 0, 0, 200};
    for (std::size_t i = 0; i < 5; ++i) {
        auto parameter = insert->createParameter(rst.fields().item(i).name(), types[i], ado::adParamInput, sizes[i]);
        if (types[i] == ado::adNumeric) {
            parameter->setPrecision(12);
            parameter->setNumericScale(2);
        }
        insert->parameters().append(std::move(parameter));
    }
    std::vector<automation::Variant> values(5);
    connection->beginTrans();
    for (rst.moveFirst(); !rst.eof(); rst.moveNext()) {
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = rst.fields().item(i).value();
        insert->execute(nullptr, values, ado::adExecuteNoRecords);
    }
    connection->commitTrans();
}

const char* const kTableColumns =
    "(id integer not null, name varchar(40), amount numeric(12,2), placed timestamp, note varchar(200))";

// Saves the recordset as a table of the alias both ways, each table's rows counted on the
// connection.
void saveBothWays(zelk::ITarnwick& engine, ado::Recordset& rst, std::shared_ptr<ado::Recordset>& shared,
                  const std::string& alias, const std::shared_ptr<ado::Connection>& connection, const char* what) {
    for (const char* table : {"bench_before", "bench_saved"}) {
        try {
            connection->execute(std::string("drop table ") + table, nullptr, ado::adExecuteNoRecords);
        } catch (const std::exception&) {
        }
    }
    const double before = secondsOf([&] { saveRowByRow(rst, connection, "bench_before", kTableColumns); });
    report((std::string(what) + ", as before (INSERT per row)").c_str(), tableCount(*connection, "bench_before"),
           before, {}, -1);
    std::string errmsg;
    const double seconds = secondsOf([&] {
        if (!engine.SaveRecordsetToTable(shared, "[" + alias + "].bench_saved", errmsg))
            throw std::runtime_error(errmsg);
    });
    report((std::string(what) + " (SaveRecordsetToTable)").c_str(), tableCount(*connection, "bench_saved"), seconds, {},
           -1);
    std::printf("%-38s %8.1f times as fast as before\n", "", before / seconds);
    for (const char* table : {"bench_before", "bench_saved"})
        connection->execute(std::string("drop table ") + table, nullptr, ado::adExecuteNoRecords);
}

// The servers' data sources, when the run script started them.
std::string serverSource(const char* dsn, const char* user, const char* password) {
    const char* name = std::getenv(dsn);
    if (!name || !*name) return {};
    return std::string("DSN=") + name + ";UID=" + std::getenv(user) + ";PWD=" + std::getenv(password);
}

void saveToServers(zelk::ITarnwick& engine, const std::shared_ptr<ado::Connection>& source, long serverRows) {
    struct Server {
        const char* alias;
        std::string odbc;
        std::vector<std::string> logOn;
    };
    const char* dsn[] = {"TARNWICK_TEST_PG_DSN", "TARNWICK_TEST_MARIADB_DSN"};
    const char* uid[] = {"TARNWICK_TEST_PG_UID", "TARNWICK_TEST_MARIADB_UID"};
    const char* pwd[] = {"TARNWICK_TEST_PG_PWD", "TARNWICK_TEST_MARIADB_PWD"};
    const char* names[] = {"PostgreSQL table", "MariaDB table"};
    auto rst = source->execute("select * from t where id <= " + std::to_string(serverRows));
    for (int i = 0; i < 2; ++i) {
        const std::string odbc = serverSource(dsn[i], uid[i], pwd[i]);
        if (odbc.empty()) {
            std::printf("%-38s no server (run bench/export/run.sh)\n", names[i]);
            continue;
        }
        const std::string alias = i == 0 ? "pg" : "maria";
        engine.AddDbAlias(alias, "", std::getenv(dsn[i]), std::getenv(uid[i]), std::getenv(pwd[i]));
        auto connection = ado::Connection::create();
        connection->open(odbc);
        saveBothWays(engine, *rst, rst, alias, connection, names[i]);
        connection->close();
    }
    rst->close();
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long serverRows = argc > 2 ? std::atol(argv[2]) : 100000;
    const fs::path folder = fs::temp_directory_path() / ("tarnwick_export_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder / "home");
    ::setenv("TARNWICK_HOME", (folder / "home").c_str(), 1);
    const std::string database = (folder / "source.db").string();
    makeTable(database, rows);

    const std::string sqliteCsv = (folder / "sqlite3.csv").string();
    const double shell = secondsOf([&] {
        const std::string command = "sqlite3 -csv -header '" + database + "' 'select * from t' > '" + sqliteCsv + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("sqlite3 failed");
    });
    const std::string shellTable = (folder / "sqlite3_table.db").string();
    const double shellImport = secondsOf([&] {
        const std::string command = "sqlite3 '" + shellTable + "' \".import --csv '" + sqliteCsv + "' t\"";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("sqlite3 .import failed");
    });

    auto engine = zelk::CreateTarnwick();
    auto connection = ado::Connection::create();
    connection->open("Driver={Microsoft Access Driver (*.mdb)};DBQ=" + database);

    // The query's rows written as they are read, before any recordset is held, so that the
    // peak is the streaming export's own.
    const std::string streamedPath = (folder / "streamed.txt").string();
    resetPeak();
    const long streamStart = statusKilobytes("VmRSS:");
    const double streamed = secondsOf([&] {
        auto forward = ado::Recordset::create();
        forward->setCursorLocation(ado::adUseServer);
        forward->setCursorType(ado::adOpenForwardOnly);
        forward->open("select * from t", connection);
        if (!engine->SaveRecordsetToFile(forward, streamedPath, {}))
            throw std::runtime_error("the query's export failed");
        forward->close();
    });
    const long streamPeak = statusKilobytes("VmHWM:");
    std::shared_ptr<ado::Recordset> rst;
    const long before = statusKilobytes("VmRSS:");
    const double load = secondsOf([&] { rst = connection->execute("select * from t"); });
    const long loaded = statusKilobytes("VmRSS:");

    double delimitedSeconds = 0;
    long delimitedPeakKb = 0;
    // counted: the rows the written file holds.
    auto exportTo = [&](const char* what, const std::string& name,
                        const std::function<long(const std::string&)>& counted) {
        const std::string path = (folder / name).string();
        resetPeak();
        const long start = statusKilobytes("VmRSS:");
        bool saved = false;
        const double seconds = secondsOf([&] { saved = engine->SaveRecordsetToFile(rst, path, {}); });
        const long peak = statusKilobytes("VmHWM:");
        if (!saved) {
            std::printf("%-38s refused (%.3f s)\n", what, seconds);
        } else {
            report(what, counted(path), seconds, path, peak);
        }
        if (name == "rows.txt") {
            delimitedSeconds = seconds;
            delimitedPeakKb = peak;
        }
        std::printf("%-38s %+8.1f MB above the loaded recordset\n", "", static_cast<double>(peak - start) / 1024);
        std::error_code ec;
        fs::remove(path, ec);
    };
    auto quoted = [](const std::string& path) { return "'" + path + "'"; };

    std::printf("export of %ld rows (integer, varchar(40), numeric(12,2), timestamp, varchar(200))\n", rows);
    report("sqlite3 -csv (reads the table too)", countInOutput("cat " + quoted(sqliteCsv), "\n") - 1, shell, sqliteCsv,
           -1);
    report("sqlite3 .import of that CSV", sqliteCount(shellTable, "t"), shellImport, shellTable, -1);
    const double csvMb = static_cast<double>(fs::file_size(sqliteCsv)) / 1e6;
    report("query exported as read (forward-only)", countInOutput("cat " + quoted(streamedPath), "\r\n") - 1, streamed,
           streamedPath, streamPeak);
    std::printf("%-38s %8.3f s beside sqlite3 -csv %.3f s: %.2f times (goal at most 1.5)\n", "", streamed, shell,
                streamed / shell);
    std::printf("%-38s %8.1f MB beside the CSV file's %.1f MB: %.2f times (goal at most 2)\n",
                "  peak memory above the start", static_cast<double>(streamPeak - streamStart) / 1024, csvMb,
                static_cast<double>(streamPeak - streamStart) / 1024 / csvMb);
    {
        std::error_code ec;
        fs::remove(streamedPath, ec);
    }
    std::printf("%-38s %8ld rows %8.3f s   recordset %.1f MB (%.2f times the CSV file)\n",
                "recordset load (desktop database)", rows, load, static_cast<double>(loaded - before) / 1024,
                static_cast<double>(loaded - before) / 1024 / csvMb);
    exportTo("delimited text (SaveRecordsetToFile)", "rows.txt",
             [&](const std::string& path) { return countInOutput("cat " + quoted(path), "\r\n") - 1; });
    {
        // A recordset held whole: its rows loaded and written as delimited text, and the
        // process's peak memory beside the CSV file's size.
        std::printf("%-38s %8.3f s beside sqlite3 -csv %.3f s: %.2f times\n", "held: load + delimited text",
                    load + delimitedSeconds, shell, (load + delimitedSeconds) / shell);
        std::printf("%-38s %8.1f MB beside the CSV file's %.1f MB: %.2f times\n", "held: peak memory of load + write",
                    static_cast<double>(delimitedPeakKb - before) / 1024, csvMb,
                    static_cast<double>(delimitedPeakKb - before) / 1024 / csvMb);
    }
    exportTo("XML rowset", "rows.xml",
             [&](const std::string& path) { return countInOutput("cat " + quoted(path), "<z:row"); });
    exportTo(".xlsx workbook", "rows.xlsx", [&](const std::string& path) {
        return countInOutput("unzip -p " + quoted(path) + " xl/worksheets/sheet1.xml", "<row ") - 1;
    });
    {
        resetPeak();
        const long start = statusKilobytes("VmRSS:");
        std::string errmsg;
        const double seconds = secondsOf([&] {
            if (!engine->SaveRecordsetToTable(rst, "[zelk_default_dbalias].bench_copy", errmsg))
                throw std::runtime_error(errmsg);
        });
        const long peak = statusKilobytes("VmHWM:");
        report("table of the application database", sqliteCount((folder / "home" / "Zelk.mdb").string(), "bench_copy"),
               seconds, {}, peak);
        std::printf("%-38s %+8.1f MB above the loaded recordset\n", "", static_cast<double>(peak - start) / 1024);
        auto application = ado::Connection::create();
        application->open("Driver={Microsoft Access Driver (*.mdb)};DBQ=" + (folder / "home" / "Zelk.mdb").string());
        const double before = secondsOf([&] { saveRowByRow(*rst, application, "bench_before", kTableColumns); });
        report("the same, as before (INSERT per row)", tableCount(*application, "bench_before"), before, {}, -1);
        std::printf("%-38s %8.1f times as fast as before\n", "", before / seconds);
        application->close();
    }
    saveToServers(*engine, connection, serverRows);

    rst->close();
    connection->close();
    engine.reset();
    fs::remove_all(folder);
    return 0;
}
