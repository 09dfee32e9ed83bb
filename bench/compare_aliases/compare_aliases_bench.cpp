// Usage: compare_aliases_bench [rows]   (100000 when not given; QT_QPA_PLATFORM defaults to
// offscreen; sqldiff from sqlite3-tools must be on the PATH)
// Two SQLite files as aliases, each with a table of ROWS rows under the same keys, every row
// differing in its text column. DataService::CompareAliases compares them and writes the two
// difference tables (ROWS lines each) into a log file and a text box shown on the screen, as
// the data-management window does: the process's first call, then the same again warm; then
// into the log alone, and the engine's comparison and the text tables alone, without the log.
// Beside it, in the same run: sqldiff --table on the same two files, the tool a user would pick
// to see how two SQLite tables differ. The process starts as the program does, its allocator
// set to keep freed memory for the next run.

#include "core/jobs/data_service.h"

#include "bare_odbc.h"
#include "bench_services.h"

#include "common/framework/program_context.h"
#include "common/framework/program_memory.h"
#include "common/framework/text_box_progress.h"
#include "common/results/fixed_width_text.h"

#include "ado/recordset.h"
#include "automation/collection.h"

#include "ui/headless_user_interface.h"
#include "zelk/tarnwick.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <sqlite3.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return 0;
}

void makeTable(const std::string& file, long long rows, const char* nameSuffix) {
    sqlite3* database = nullptr;
    sqlite3_open(file.c_str(), &database);
    const std::string sql =
        "CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(40), qty INTEGER);"
        "INSERT INTO t WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
        std::to_string(rows) + ") SELECT i, 'name-' || i || '" + nameSuffix + "', i % 1000 FROM s;";
    char* message = nullptr;
    if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", message);
        std::exit(1);
    }
    sqlite3_close(database);
}

void print(const char* what, long long rows, double seconds) {
    std::printf("  %-58s %9lld rows %8.2f s %10.0f rows/s\n", what, rows, seconds,
                seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    // as the program starts
    tarnwick::KeepFreedMemoryForReuse();
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const long long rows = argc > 1 ? std::atoll(argv[1]) : 100000;

    char pattern[] = "/tmp/compare_aliases_benchXXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    ::setenv("TARNWICK_HOME", folder.c_str(), 1);
    const std::string source = folder + "/source.db", target = folder + "/target.db";
    makeTable(source, rows, "");
    makeTable(target, rows, "!");

    tarnwick::ProgramContext context(std::make_shared<ui::HeadlessUserInterface>());
    context.setEngine(zelk::CreateTarnwick());
    context.requireEngine().AddDbAlias("src", source);
    context.requireEngine().AddDbAlias("tgt", target);
    tarnwick::ProgramEngineRunner engineCalls(context, nullptr);
    tarnwick::DataService service(engineCalls);
    const std::string sourceDef = "[src].t(*id, name, qty)", targetDef = "[tgt].t(*id, name, qty)";

    std::printf("CompareAliases of two tables of %lld rows differing in every row\n", rows);
    std::string errOut;
    const std::string log = folder + "/compare.log";
    // Into the log and a text box shown on the screen, as the data-management window runs it:
    // the process's first call, then the same call again warm, each into a fresh box painted at
    // the end.
    const auto intoShownBox = [&](double& cpuTaken, long long& lines) {
        QPlainTextEdit box;
        box.resize(800, 600);
        box.show();
        QCoreApplication::processEvents();
        const double cpu = bench::cpuSeconds();
        const double seconds = secondsOf([&] {
            service.CompareAliases(sourceDef, targetDef, errOut, log, tarnwick::TextBoxProgress::of(box));
            QCoreApplication::processEvents();
            box.repaint();
        });
        cpuTaken = bench::cpuSeconds() - cpu;
        lines = static_cast<long long>(box.toPlainText().count(QLatin1Char('\n'))) + 1;
        if (!errOut.empty()) {
            std::fprintf(stderr, "CompareAliases failed: %s\n", errOut.c_str());
            std::exit(1);
        }
        return seconds;
    };
    double firstCpu = 0, warmCpu = 0;
    long long firstLines = 0, warmLines = 0;
    const double first = intoShownBox(firstCpu, firstLines);
    print("first call: CompareAliases into the log and a shown box", 2 * rows, first);
    std::printf("  box: %lld lines, log: %.1f MB, peak memory %ld MB\n", firstLines,
                static_cast<double>(std::filesystem::file_size(log)) / 1e6, peakMegabytes());
    const double warm = intoShownBox(warmCpu, warmLines);
    print("warm call: the same again", 2 * rows, warm);
    std::printf("  box: %lld lines, peak memory %ld MB\n", warmLines, peakMegabytes());

    double cpu = bench::cpuSeconds();
    const double logOnly = secondsOf([&] { service.CompareAliases(sourceDef, targetDef, errOut, log, nullptr); });
    const double logOnlyCpu = bench::cpuSeconds() - cpu;
    if (!errOut.empty()) {
        std::fprintf(stderr, "CompareAliases failed: %s\n", errOut.c_str());
        return 1;
    }
    print("warm call into the log alone", 2 * rows, logOnly);

    const double engineOnly = secondsOf([&] {
        const std::shared_ptr<automation::Collection> result =
            context.requireEngine().CompareData(sourceDef, targetDef);
        std::size_t textTables = 0;
        for (const automation::Variant& item : *result)
            if (item.type() == automation::VarType::Object)
                textTables += tarnwick::RecordsetToTextTable(*item.object<ado::Recordset>()).size();
        if (textTables == 0) std::fprintf(stderr, "no difference tables\n");
    });
    print("ITarnwick::CompareData and its text tables, no log", 2 * rows, engineOnly);

    // sqldiff's statements read back and counted: one UPDATE per differing row.
    long long updates = 0;
    cpu = bench::cpuSeconds();
    const double sqldiff = secondsOf(
        [&] { updates = bench::countInOutput("sqldiff --table t '" + source + "' '" + target + "'", "UPDATE "); });
    const double sqldiffCpu = bench::cpuSeconds() - cpu;
    print("sqldiff --table t, the same two files (UPDATEs counted)", 2 * updates, sqldiff);
    if (updates != rows) std::fprintf(stderr, "sqldiff gave %lld differing rows, not %lld\n", updates, rows);
    // Each difference table has a line per differing row, besides its headings.
    const bool boxesFull = firstLines > 2 * rows && warmLines > 2 * rows && updates == rows;
    std::printf(
        "  check: sqldiff found %lld differing rows; each box holds %s lines for the %lld rows of both tables\n",
        updates, boxesFull ? "the" : "TOO FEW", 2 * rows);
    std::printf(
        "  into the log and a shown box: the first call takes %.2f times sqldiff's time, the warm one %.2f "
        "(goal at most 2); into the log alone, warm: %.2f\n",
        first / sqldiff, warm / sqldiff, logOnly / sqldiff);
    std::printf(
        "  CPU time: first call %.2f s, warm %.2f s, log alone %.2f s, sqldiff %.2f s: %.2f, %.2f and %.2f times "
        "sqldiff's\n",
        firstCpu, warmCpu, logOnlyCpu, sqldiffCpu, firstCpu / sqldiffCpu, warmCpu / sqldiffCpu,
        logOnlyCpu / sqldiffCpu);

    std::filesystem::remove_all(folder);
    return boxesFull ? 0 : 1;
}
