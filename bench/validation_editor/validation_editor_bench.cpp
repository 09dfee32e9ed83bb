// Usage: validation_editor_bench [rows] [rounds]   (100000 rows and 9 rounds when not given;
// QT_QPA_PLATFORM defaults to offscreen)
// A SQLite table whose every row breaks the rule "qty >= 0", validated from the validation job
// editor as a user runs it: the run through the engine with the editor's result box as the
// progress box and the log file open, then the box painted. Beside it, measured in the same run:
// the sqlite3 shell writing the same failure lines to a file. The two run in turns, ROUNDS times,
// the box cleared (Clear) and a fresh log named before each run. The figures of each round: the
// run, the paint, the lines in the box and in the log checked against the shell's; then the
// median of the rounds' ratios.

#include "bare_odbc.h"
#include "bench_services.h"
#include "jobs/dlg_validation.h"

#include "common/framework/program_context.h"
#include "common/framework/program_memory.h"
#include "common/framework/shared_procedures.h"

#include "ui/headless_user_interface.h"
#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"
#include "zelk/user_interface.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

void fill(const std::string& path, long rows) {
    sqlite3* database = nullptr;
    if (sqlite3_open(path.c_str(), &database) != SQLITE_OK) std::exit(1);
    const std::string sql =
        "CREATE TABLE items (id INTEGER PRIMARY KEY, qty INTEGER);"
        "INSERT INTO items WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
        std::to_string(rows) + ") SELECT i, -1 FROM s;";
    char* message = nullptr;
    if (sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", message);
        std::exit(1);
    }
    sqlite3_close(database);
}

template <typename Control>
Control& control(QWidget& window, const char* name) {
    auto* found = window.findChild<Control*>(QLatin1String(name));
    if (!found) {
        std::fprintf(stderr, "no control %s\n", name);
        std::exit(1);
    }
    return *found;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // as the program starts
    tarnwick::KeepFreedMemoryForReuse();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    int status = 0;
    const std::string home =
        std::filesystem::temp_directory_path() / ("validation-editor-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("TARNWICK_HOME", home.c_str(), 1);
    const std::string data = home + "/items.db";
    fill(data, rows);

    auto userInterface = std::make_shared<ui::HeadlessUserInterface>();
    zelk::SetUserInterface(userInterface);
    {
        tarnwick::ProgramContext context(userInterface);
        context.setProgramDir(home);
        context.setEngine(zelk::CreateTarnwick());
        context.setAppDbConnection(context.engine()->GetDbAlias("zelk_default_dbalias")->GetConnection());
        tarnwick::InitJobTypes(context.jobTypeNames());
        context.engine()->AddDbAlias("lite", data);
        QWidget frame;
        context.setFrame(&frame);

        auto* window = new tarnwick::DlgValidation(context, &frame);
        window->Init("1", "");
        window->show();
        control<QLineEdit>(*window, "TableTxt").setText("[lite].items");
        control<QLineEdit>(*window, "KFieldTxt").setText("id");
        control<QLineEdit>(*window, "RuleTxt").setText("qty >= 0");
        control<QLineEdit>(*window, "MessageTxt").setText("negative quantity");
        control<QPushButton>(*window, "AddRuleCmd").click();
        control<QPushButton>(*window, "DoCmd").click();
        auto& result = control<QPlainTextEdit>(*window, "ResultTxt");
        // The window as the user sees it before pressing Run: shown and painted once (its first
        // paint loads the style's images and fonts, which is no part of the run).
        QApplication::processEvents();
        window->repaint();
        const std::string shellOut = home + "/shell.txt";
        const std::string shellCommand = "sqlite3 '" + data +
                                         "' \"SELECT 'Row(' || id || '): negative quantity' FROM items "
                                         "WHERE NOT (qty >= 0)\" > '" +
                                         shellOut + "'";
        std::vector<double> ratios, cpuRatios;
        bool checked = true;
        std::printf("Validation job editor, %ld failing rows on SQLite, %d rounds\n", rows, rounds);
        for (int round = 1; round <= rounds; ++round) {
            control<QPushButton>(*window, "ClearCmd").click();
            const std::string log = home + "/run" + std::to_string(round) + ".log";
            control<QLineEdit>(*window, "JobNameTxt").setText(QString::fromStdString(log));
            const double runCpu = bench::cpuSeconds();
            const long long faults = bench::minorFaults();
            const double runMs = bench::millisecondsOf([&] { control<QPushButton>(*window, "DoCmd").click(); });
            const double runCpuMs = 1000 * (bench::cpuSeconds() - runCpu);
            const long long runFaults = bench::minorFaults() - faults;
            const double paintMs = bench::millisecondsOf([&] { result.repaint(); });
            const long lines = static_cast<long>(result.toPlainText().count(QLatin1Char('\n'))) + 1;
            const long long logLines = bench::countInOutput("cat '" + log + "'", "negative quantity");

            const double shellCpu = bench::cpuSeconds();
            const double shellMs = bench::millisecondsOf([&] {
                if (std::system(shellCommand.c_str()) != 0) std::fprintf(stderr, "sqlite3 failed\n");
            });
            const double shellCpuMs = 1000 * (bench::cpuSeconds() - shellCpu);
            // The shell's lines read back and counted.
            const long long shellLines = bench::countInOutput("cat '" + shellOut + "'", "\n");
            const bool same = lines == rows && logLines == rows && shellLines == rows;
            checked = checked && same;
            std::printf(
                "round %d: editor run (engine, result box, log) %8.1f ms (CPU %7.1f, %lld page faults), box "
                "painted %5.1f ms; sqlite3 %8.1f ms (CPU %7.1f); %.2f, CPU %.2f\n",
                round, runMs, runCpuMs, runFaults, paintMs, shellMs, shellCpuMs, runMs / shellMs,
                runCpuMs / shellCpuMs);
            std::printf("  check: failure lines in the box %ld, in the log %lld, from sqlite3 %lld: %s\n", lines,
                        logLines, shellLines, same ? "all there" : "LINES MISSING");
            ratios.push_back(runMs / shellMs);
            cpuRatios.push_back(runCpuMs / shellCpuMs);
        }
        std::printf("  editor / sqlite3, median of %d rounds: %.2f (goal at most 2), CPU %.2f\n", rounds,
                    median(ratios), median(cpuRatios));
        if (!checked) status = 1;
    }
    zelk::SetUserInterface(nullptr);
    std::filesystem::remove_all(home);
    return status;
}
