// Blob statements of the engine beside the tools a user would pick instead, measured in the
// same run on the private test servers (bench/blobs/run.sh):
//  - one value of MB megabytes from a file into a cell and back (ITarnwick.FileToBlob and
//    BlobToFile), on a SQLite alias beside the sqlite3 shell's readfile() and writefile(), and
//    on a PostgreSQL alias beside psql's \copy of the value as hexadecimal text;
//  - a read of ROWS rows, each with a 100 KB blob and a 10 KB long text, through
//    ITarnwick.SQLReadBlob (every blob into a file of its own), beside the sqlite3 shell
//    writing every blob with writefile() and psql's \copy of the same rows.
// The peak resident size of the process is printed after each engine step.

#include "zelk/tarnwick.h"

#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "bare_odbc.h"
#include "bench_services.h"
#include "vumo/vumo.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace {

// A negative result is a failure and ends the benchmark. The message quotes only the first 80
// characters, enough to recognise a long statement. The drops before a create call ExecuteDirect
// themselves, because there a failure is expected.
void execute(std::int32_t connection, const std::string& sql) {
    if (ExecuteDirect(connection, sql.c_str()) < 0) throw std::runtime_error("failed: " + sql.substr(0, 80));
}

std::string randomBytes(std::size_t size) {
    // The fixed seed gives the same bytes on each run, so runs can be compared. Random bytes
    // hardly compress, so a database that compresses large values gains nothing here.
    std::mt19937 generator(42);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::string hexText(const std::string& bytes) {
    static const char* const digits = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    // The bytes are read as unsigned so that the shift gives an index from 0 to 15; a negative
    // char would index before the digits. The high half comes first, so the byte 175 becomes af.
    for (const unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

void require(bool done, const char* what) {
    if (!done) throw std::runtime_error(std::string(what) + " failed");
}

void print(const char* what, double megabytes, double seconds) {
    std::printf("  %-52s %8.1f MB %8.2f s %8.1f MB/s\n", what, megabytes, seconds,
                seconds > 0 ? megabytes / seconds : 0.0);
}

// Sends one random value through both databases, first SQLite and then PostgreSQL, with the
// engine's two calls ahead of the command-line tools each time. The input file is written once and
// read by both engines and by readfile(); each export writes to the same output file.
void singleValue(zelk::ITarnwick& engine, const bench::TestServers& servers, const std::string& liteFile,
                 std::size_t megabytes) {
    std::printf("One value of %zu MB, file -> cell -> file\n", megabytes);
    std::string in = servers.folder + "/blob-in.bin", out = servers.folder + "/blob-out.bin";
    // The shift turns megabytes into bytes: 20 becomes 20,971,520.
    const std::string bytes = randomBytes(megabytes << 20);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(in, std::ios::binary) << bytes;
    const double size = static_cast<double>(megabytes);

    // The row is inserted without a body because the engine is then given an update, which needs a
    // row to act on.
    bench::runShell("sqlite3 '" + liteFile +
                    "' 'create table bench_one (id integer primary key, body blob); "
                    "insert into bench_one (id) values (1)'");
    // The name in brackets is the alias under which main registered the database, and the question
    // mark stands for the blob.
    std::string update = "update [lite].bench_one set body=? where id = 1";
    std::string select = "select body from [lite].bench_one where id = 1";
    std::string target = out;
    print("engine FileToBlob, SQLite", size,
          bench::secondsOf([&] { require(engine.FileToBlob(update, in), "FileToBlob"); }));
    print("engine BlobToFile, SQLite", size,
          bench::secondsOf([&] { require(engine.BlobToFile(select, target), "BlobToFile"); }));
    std::printf("  peak resident size %ld MB\n", bench::peakMegabytes());
    print("sqlite3 readfile()", size, bench::secondsOf([&] {
              bench::runShell("sqlite3 '" + liteFile + "' \"update bench_one set body = readfile('" + in +
                              "') where id = 1\"");
          }));
    print("sqlite3 writefile()", size, bench::secondsOf([&] {
              bench::runShell("sqlite3 '" + liteFile + "' \"select writefile('" + out +
                              "', body) from bench_one\" >/dev/null");
          }));

    const std::int32_t pg = OpenDatabase(servers.pgNative().c_str());
    if (pg < 0) throw std::runtime_error("cannot open PostgreSQL");
    // The result is ignored on purpose: on a first run there is no such table and the drop fails.
    // Going through execute would end the benchmark here.
    ExecuteDirect(pg, "drop table bench_one");
    execute(pg, "create table bench_one (id integer primary key, body bytea)");
    execute(pg, "insert into bench_one (id) values (1)");
    update = "update [pg].bench_one set body=? where id = 1";
    select = "select body from [pg].bench_one where id = 1";
    print("engine FileToBlob, PostgreSQL", size,
          bench::secondsOf([&] { require(engine.FileToBlob(update, in), "FileToBlob"); }));
    print("engine BlobToFile, PostgreSQL", size,
          bench::secondsOf([&] { require(engine.BlobToFile(select, target), "BlobToFile"); }));
    std::printf("  peak resident size %ld MB\n", bench::peakMegabytes());
    const std::string hexFile = servers.folder + "/blob-in.hex";
    // Writes one line of COPY text: the id, a tab and the value. The file holds two backslashes
    // before the x, which COPY reads as one, giving the prefix of PostgreSQL's hexadecimal bytea
    // form. The id is 2 because row 1 already holds the engine's value. The file is about twice
    // the size of the value, while the printed rate uses the value's own size.
    std::ofstream(hexFile) << "2\t\\\\x" << hexText(bytes) << "\n";
    print("psql \\copy of the value as hexadecimal text, in", size, bench::secondsOf([&] {
              bench::runShell(servers.psql("\\copy bench_one (id, body) from '" + hexFile + "'"));
          }));
    print("psql \\copy of the value as hexadecimal text, out", size, bench::secondsOf([&] {
              bench::runShell(servers.psql("\\copy (select body from bench_one where id = 2) to '" + out + "'"));
          }));
    execute(pg, "drop table bench_one");
    CloseDatabase(pg);
}

void manyRows(zelk::ITarnwick& engine, const bench::TestServers& servers, const std::string& liteFile, long long rows) {
    std::printf("Read of %lld rows with a 100 KB blob and a 10 KB long text each\n", rows);
    // Yields one row per number, with a text of 10,240 letters and a blob of 102,400 random bytes.
    // The SQL travels inside double quotes of the shell command, so its own strings use single
    // quotes.
    const std::string fill = "with recursive s(i) as (select 1 union all select i + 1 from s where i < " +
                             std::to_string(rows) + ") select i, printf('%.*c', 10240, 't'), randomblob(102400) from s";
    bench::runShell("sqlite3 '" + liteFile +
                    "' \"create table bench_many (id integer primary key, note clob, body blob); "
                    "insert into bench_many " +
                    fill + "\"");
    // Each row counts as 110 KB, so 1,000 rows make about 107.4 MB.
    const double megabytes = static_cast<double>(rows) * 110 / 1024;
    std::string query = "select id, note, body from [lite].bench_many";
    // Closing the recordset is part of the measured time, here and for PostgreSQL below.
    print("engine SQLReadBlob, SQLite", megabytes, bench::secondsOf([&] { engine.SQLReadBlob(query)->close(); }));
    // The peak covers the whole life of the process, so it includes what singleValue needed
    // before, such as the hexadecimal text. The shell tools run in processes of their own.
    std::printf("  peak resident size %ld MB\n", bench::peakMegabytes());
    const std::string files = servers.folder + "/sqlite-blobs";
    std::filesystem::create_directories(files);
    // The id in each file name keeps the blobs apart; row 7 goes to BLOB7_3.
    print("sqlite3 writefile() of every blob", megabytes, bench::secondsOf([&] {
              bench::runShell("sqlite3 '" + liteFile + "' \"select writefile('" + files +
                              "/BLOB' || id || '_3', body) from bench_many\" >/dev/null");
          }));

    const std::int32_t pg = OpenDatabase(servers.pgNative().c_str());
    if (pg < 0) throw std::runtime_error("cannot open PostgreSQL");
    ExecuteDirect(pg, "drop table bench_many");
    execute(pg, "create table bench_many (id integer primary key, note text, body bytea)");
    // An md5 text has 32 hexadecimal digits; 6,400 copies make 204,800 digits, which decode to
    // 102,400 bytes, the blob size of the SQLite rows. The content repeats every 16 bytes here,
    // whereas the SQLite blobs are random.
    execute(pg,
            "insert into bench_many select i, repeat('t', 10240), decode(repeat(md5(i::text), 6400), 'hex') "
            "from generate_series(1, " +
                std::to_string(rows) + ") i");
    query = "select id, note, body from [pg].bench_many";
    print("engine SQLReadBlob, PostgreSQL", megabytes, bench::secondsOf([&] { engine.SQLReadBlob(query)->close(); }));
    std::printf("  peak resident size %ld MB\n", bench::peakMegabytes());
    // Written to the null device, so the figure covers reading and transfer without the cost of
    // storing a file.
    print("psql \\copy of the same rows", megabytes, bench::secondsOf([&] {
              bench::runShell(servers.psql("\\copy (select id, note, body from bench_many) to '/dev/null'"));
          }));
    execute(pg, "drop table bench_many");
    CloseDatabase(pg);
}

}  // namespace

int main(int argc, char** argv) {
    // Line buffering shows each figure as soon as it is measured, even when the output goes to a
    // pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        const long long rows = argc > 1 ? std::atoll(argv[1]) : 1000;
        const long long megabytes = argc > 2 ? std::atoll(argv[2]) : 20;
        const bench::TestServers servers;
        const std::string liteFile = bench::freshEngineHome(servers, "blob-bench-home", "bench_blobs.sqlite");

        auto engine = zelk::CreateTarnwick();
        // The alias names pg and lite are written into the statements of singleValue and manyRows,
        // so both must be registered before either runs.
        engine->AddDbAlias("pg", "", servers.pgDsn, servers.pgUser, servers.pgPassword);
        engine->AddDbAlias("lite", liteFile, "", "", "");
        singleValue(*engine, servers, liteFile, static_cast<std::size_t>(megabytes));
        manyRows(*engine, servers, liteFile, rows);
        return 0;
    } catch (const automation::EngineError& error) {
        std::fprintf(stderr, "blob_bench: %s\n", error.description().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "blob_bench: %s\n", error.what());
    }
    // Reached only from the two handlers, so a failure of either kind ends with exit code 1.
    return 1;
}
