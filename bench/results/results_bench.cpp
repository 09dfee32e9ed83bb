// Usage: results_bench [rows]   (100000 when not given; QT_QPA_PLATFORM defaults to offscreen)
// A result as the engine returns it: rows of 8 columns, one a memo of 700 characters (ADO type
// 201) and one a blob of 64 bytes (205). Measured: the preparation of its long cells (each blob
// written to its own temporary file and renamed, each memo kept whole and cut to its marker)
// and the binding and first paint of the grid. Goal: under 2 s for 100,000 rows. Beside it, in
// the same run, the sqlite3 shell writing the same blobs to files with writefile() and
// printing the memos cut with substr().

#include "common/framework/program_context.h"
#include "common/results/data_grid.h"
#include "common/results/recordset_utilities.h"
#include "common/results/result_cells.h"

#include "bare_odbc.h"

#include "ado/recordset.h"
#include "ui/headless_user_interface.h"

#include <QApplication>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using automation::Variant;

// Longer than the 500 characters that the shell's substr() keeps, so a memo on that side really
// loses its last 200.
constexpr int kMemoLength = 700;
constexpr int kBlobLength = 64;

// One letter repeated, chosen by the row: row 1 gives 'b', row 26 gives 'a' again. No zero byte
// occurs, which lets the SQLite binding find the end by itself.
std::string memoOf(int row) { return std::string(kMemoLength, static_cast<char>('a' + row % 26)); }

// Bytes count up from the row number and wrap at 256: row 250 holds 250 to 255, then 0 to 57. Rows
// 256 apart therefore carry equal blobs.
automation::ByteArray blobOf(int row) {
    automation::ByteArray bytes(kBlobLength);
    for (int i = 0; i < kBlobLength; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(row + i);
    return bytes;
}

// Values are matched to fields by position, so the order of the appends and of each row's list
// must stay the same. Without blobs the picture column remains, null in each row, so the shape of
// the result doesn't change.
std::shared_ptr<ado::Recordset> makeResult(int rows, bool withBlobs = true) {
    auto result = ado::Recordset::create();
    result->fields().append("id", ado::adInteger);
    result->fields().append("name", ado::adVarWChar, 40);
    result->fields().append("amount", ado::adDouble);
    // 1 << 30 is the declared size of the column; the values stay at kMemoLength characters.
    result->fields().append("memo", ado::adLongVarChar, 1 << 30);
    result->fields().append("code", ado::adVarWChar, 10);
    result->fields().append("qty", ado::adInteger);
    result->fields().append("picture", ado::adLongVarBinary, 1 << 30);
    result->fields().append("note", ado::adVarWChar, 40);
    result->open();
    std::vector<std::vector<Variant>> values;
    values.reserve(static_cast<std::size_t>(rows));
    for (int r = 1; r <= rows; ++r)
        values.push_back({Variant(r), Variant("customer " + std::to_string(r)), Variant(r * 0.5), Variant(memoOf(r)),
                          Variant("C" + std::to_string(r % 97)), Variant(r % 13),
                          withBlobs ? Variant(blobOf(r)) : Variant::null(), Variant(std::string("note"))});
    result->loadRows(std::move(values));
    return result;
}

// Uses the same memoOf and blobOf as makeResult, so both sides work on equal bytes for a given
// row.
void writeSqliteTable(const std::string& path, int rows) {
    // A table left from before would make CREATE TABLE fail; removing a file that doesn't exist is
    // no error.
    fs::remove(path);
    sqlite3* database = nullptr;
    sqlite3_open(path.c_str(), &database);
    // The open transaction spans all the inserts; otherwise each would be committed by itself.
    sqlite3_exec(database, "CREATE TABLE t (id INTEGER, memo TEXT, picture BLOB); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(database, "INSERT INTO t VALUES (?, ?, ?)", -1, &insert, nullptr);
    for (int r = 1; r <= rows; ++r) {
        const std::string memo = memoOf(r);
        const automation::ByteArray blob = blobOf(r);
        sqlite3_bind_int(insert, 1, r);
        sqlite3_bind_text(insert, 2, memo.c_str(), -1, SQLITE_TRANSIENT);
        // The length is given because blobs contain zero bytes. SQLITE_TRANSIENT makes SQLite copy
        // the data, as memo and blob end with each turn of the loop.
        sqlite3_bind_blob(insert, 3, blob.data(), kBlobLength, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    // sqlite3_close refuses to close a connection that still has an unfinalized statement.
    sqlite3_finalize(insert);
    sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(database);
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, which is when Qt picks its platform.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    // The process id keeps runs at the same time out of each other's folders.
    const fs::path folder = fs::temp_directory_path() / ("results-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "tarnwick");
    fs::create_directories(folder / "sqlite3");

    tarnwick::ProgramContext context(std::make_shared<ui::HeadlessUserInterface>());
    context.setProgramTempDir((folder / "tarnwick").string());
    tarnwick::ResultCells cells("MainWin");
    tarnwick::DataGrid grid;
    grid.resize(1200, 800);

    std::shared_ptr<ado::Recordset> result = makeResult(rows);
    const double prepare = bench::secondsOf([&] { cells.PrepareLongFields(context, *result); });
    // The processEvents call keeps events queued by the binding inside the measured time.
    const double bind = bench::secondsOf([&] {
        tarnwick::ShowRecordsetInGrid(grid, result);
        grid.viewport()->repaint();
        QApplication::processEvents();
    });
    bench::printRate("Tarnwick: long cells prepared (blob files, memo cuts)", rows, prepare);
    bench::printRate("Tarnwick: bound to the grid and painted", rows, bind);
    bench::printRate("Tarnwick: together (goal < 2 s)", rows, prepare + bind);
    // Set against the first preparation, this time shows what the blobs add. The rows are built
    // before the clock starts.
    tarnwick::ResultCells memoCells("MainWin");
    std::shared_ptr<ado::Recordset> memosOnly = makeResult(rows, false);
    bench::printRate("Tarnwick: the same without blobs (memo cuts only)", rows,
                     bench::secondsOf([&] { memoCells.PrepareLongFields(context, *memosOnly); }));

    const std::string database = (folder / "t.db").string();
    writeSqliteTable(database, rows);
    // writefile() gets relative names, so the cd decides where they land: row 12 writes BLOB12_7.
    // The output is discarded, but the shell still has to format it.
    const std::string command = "cd '" + (folder / "sqlite3").string() + "' && sqlite3 '" + database +
                                "' \"SELECT id, substr(memo, 1, 500), writefile('BLOB' || id || '_7', picture) "
                                "FROM t\" > /dev/null";
    // Includes starting the shell process. A failure is only reported on stderr; the rate is still
    // printed and the exit code stays 0.
    const double shell = bench::secondsOf([&] {
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "sqlite3 shell failed\n");
    });
    bench::printRate("sqlite3 shell: writefile() per blob, memos cut", rows, shell);

    std::error_code ignored;
    // With an error_code, a failed removal doesn't throw, so it can't spoil a finished run.
    fs::remove_all(folder, ignored);
    return 0;
}
