// Usage (through bench/copydb/run_wizard.sh): copydb_wizard_bench [MAX_ROWS] [TABLES]
// The copy wizard's windows driven as a user drives them, on an offscreen screen: the whole
// run from step 1 to Run on the 50-table source (1,000 to MAX_ROWS rows each, 20,000 when not
// given) into PostgreSQL, beside pgloader on the same tables; then step 1 and the review tab on
// a source of TABLES small tables (10,000 when not given), beside the sqlite3 shell listing the
// tables (.tables) and reading their columns (.schema), the work the wizard's lists stand for,
// in turns, five rounds: the plan checked to hold every table with its columns.

#include "copydb/dlg_copy_db1.h"
#include "copydb/dlg_copy_db2.h"
#include "copydb/dlg_copy_db3.h"
#include "core/copyplan/copy_plan.h"

#include "common/framework/program_context.h"

#include "bench_services.h"
#include "copy_source_db.h"
#include "ui/headless_user_interface.h"
#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using copydb_bench::kTables;
using copydb_bench::secondsOf;
using copydb_bench::tableName;

// Two stages share one engine, one program context and the single copy job that InitCopyDB
// prepares and CopyJob() returns. The first stage carries a real copy through steps 1, 2 and 3 and
// counts the rows that arrived, emptying the target before and after each loader. The second
// copies nothing: it repeats step 1 on the wide source, reads the job to see what Next planned,
// and sets the times beside the shell's. Windows are reached only through their widgets' object
// names and a few public calls such as GetNextDlg, Next and FillReviewTab.
constexpr int kPlanningRounds = 5;

// The box must exist under that object name, as the pointer is used unchecked. A text not in the
// list gives index -1, which clears the choice. Qt emits activated only when a user picks an
// entry, not on setCurrentIndex, so it is emitted by hand; without it, slots bound to that signal
// would not run.
void choose(QWidget& window, const char* box, const char* text) {
    auto* combo = window.findChild<QComboBox*>(box);
    combo->setCurrentIndex(combo->findText(text));
    Q_EMIT combo->activated(combo->currentIndex());
}

// QPushButton::click() runs directly connected slots before it returns, so a clock around the call
// covers their work. On a disabled button it does nothing.
void click(QWidget& window, const char* button) { window.findChild<QPushButton*>(button)->click(); }

// A table that cannot be read adds nothing instead of ending the run, so a failed copy shows up as
// a total below the number of rows made.
long long countAll(zelk::ITarnwick& engine) {
    long long total = 0;
    for (int i = 1; i <= kTables; ++i) {
        std::string count = "select count(*) from [pg]." + tableName(i);
        try {
            total += engine.SQLReadOne(count).toInt32();
        } catch (...) {
        }
    }
    return total;
}

// Each table is dropped in a statement of its own, and a failure is passed over: on a first run
// none of them exists, and one missing table must not keep the rest from going.
void dropAll(zelk::ITarnwick& engine) {
    for (int i = 1; i <= kTables; ++i) {
        std::string drop = "pg: DROP TABLE " + tableName(i);
        try {
            engine.SQLWrite(drop);
        } catch (...) {
        }
    }
}

void print(const char* what, double seconds, const std::string& note = {}) {
    std::printf("  %-58s %8.2f s  %s\n", what, seconds, note.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // QApplication picks its platform plugin while it is constructed, so the variable has to be
    // set before it. A platform the caller already chose is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const long long most = argc > 1 ? std::atoll(argv[1]) : 20000;
    const int many = argc > 2 ? std::atoi(argv[2]) : 10000;
    const bench::TestServers servers;
    const std::string unused = bench::freshEngineHome(servers, "copydb_wizard_bench", "unused.db");
    // Only the folder of the returned path is wanted; both sources, the wizard's log and
    // pgloader's working files go below it.
    const std::string folder = unused.substr(0, unused.rfind('/'));
    const std::string source = folder + "/source.db";
    const std::string wide = folder + "/wide.db";
    const long long total = copydb_bench::makeSource(source, most);
    copydb_bench::makeManyTables(wide, many);

    tarnwick::ProgramContext context(std::make_shared<ui::HeadlessUserInterface>());
    context.setEngine(zelk::CreateTarnwick());
    zelk::ITarnwick& engine = context.requireEngine();
    context.setAppDbConnection(engine.GetDbAlias("zelk_default_dbalias")->GetConnection());
    context.setUserId("1");
    engine.AddDbAlias("src", source);
    engine.AddDbAlias("wide", wide);
    engine.AddDbAlias("pg", "", servers.pgDsn, servers.pgUser, servers.pgPassword);
    // Tables left by an earlier run would otherwise stand in the way of the copy or be counted as
    // rows that arrived.
    dropAll(engine);

    std::printf("Copy wizard, %d SQLite tables of 1,000 to %lld rows, %lld rows in all, into PostgreSQL\n", kTables,
                most, total);
    tarnwick::InitCopyDB("1");
    // Declared outside the timed block because the window of step 2 outlives the dialog of step 1
    // that hands it over; the pointer owns it from then on.
    std::unique_ptr<tarnwick::DlgCopyDB2> step2;
    // The time includes making and destroying the dialog as well as the clicks.
    const double step1 = secondsOf([&] {
        tarnwick::DlgCopyDB1 dialog(context, nullptr);
        choose(dialog, "DAliasCmb", "pg");
        choose(dialog, "SAliasCmb", "src");
        click(dialog, "YesAllCmd");
        click(dialog, "NextCmd");
        step2.reset(dialog.GetNextDlg());
    });
    // Moving on from step 2 and building step 3 fall outside both clocks, so the "whole wizard"
    // figure is step 1 plus Run alone.
    step2->Next();
    tarnwick::DlgCopyDB3 step3(context, nullptr);
    step3.findChild<QLineEdit*>("LogFileTxt")->setText(QString::fromStdString(folder + "/wizard.log"));
    // The rows are counted right after this click, which relies on the copy being finished when
    // the click returns.
    const double run = secondsOf([&] { click(step3, "Execute"); });
    const long long arrived = countAll(engine);
    print("step 1: aliases, all tables, Next (plans and fills step 2)", step1);
    print("step 3: Run (tables, rows, indexes)", run,
          std::to_string(arrived) + " rows" + (arrived == total ? "" : " (rows missing!)"));
    print("whole wizard", step1 + run);
    dropAll(engine);
    // The shell's exit status is 0 only when the program is found on the path.
    if (std::system("command -v pgloader > /dev/null") == 0) {
        const double loader = secondsOf([&] {
            bench::runShell("pgloader --quiet --root-dir '" + folder + "/pgloader' 'sqlite://" + source +
                            "' 'pgsql://" + servers.pgUser + ":" + servers.pgPassword + "@127.0.0.1:" + servers.pgPort +
                            "/" + servers.pgDatabase + "' > /dev/null");
        });
        print("pgloader (tables, rows, indexes)", loader, std::to_string(countAll(engine)) + " rows");
        dropAll(engine);
    } else {
        std::printf("  pgloader is not installed: its figures are left out\n");
    }

    std::printf("Copy wizard's lists on a source of %d tables, %d rounds\n", many, kPlanningRounds);
    std::vector<double> ratios;
    bool planned = true;
    for (int round = 1; round <= kPlanningRounds; ++round) {
        std::printf(" round %d\n", round);
        tarnwick::InitCopyDB("1");
        // The window of step 2 left from the run or the previous round is destroyed here, outside
        // the timed parts.
        step2.reset();
        double listing = 0, planning = 0;
        {
            tarnwick::DlgCopyDB1 dialog(context, nullptr);
            // The target is chosen before the clock starts, so the listing time holds only what
            // choosing the source sets off.
            choose(dialog, "DAliasCmb", "pg");
            listing = secondsOf([&] { choose(dialog, "SAliasCmb", "wide"); });
            print("step 1: choosing the source lists its tables", listing,
                  std::to_string(dialog.findChild<QListWidget*>("STableLst")->count()) + " listed");
            click(dialog, "YesAllCmd");
            planning = secondsOf([&] { click(dialog, "NextCmd"); });
            step2.reset(dialog.GetNextDlg());
            // every table planned with its three columns
            long long columns = 0;
            // Read while the job still holds this round's plan, since the next InitCopyDB call
            // comes with the next round. The collection is indexed from 1 to Count().
            const tarnwick::CopyTable_Collection& tables = tarnwick::CopyJob().CopyTables;
            for (std::int32_t t = 1; t <= tables.Count(); ++t)
                columns += tables.Item(automation::Variant(t))->copyFields.Count();
            // Both counts must match: 10,000 tables need exactly 30,000 columns. The long long
            // factor keeps the product from overflowing int.
            const bool whole = tables.Count() == many && columns == 3LL * many;
            planned = planned && whole;
            print("step 1: Next plans every table and fills step 2", planning,
                  std::to_string(tables.Count()) + " tables, " + std::to_string(columns) + " columns planned" +
                      (whole ? "" : " (tables or columns missing!)"));
        }
        // These two figures are extras that take no part in the ratios, so they are measured once.
        if (round == 1) {
            const double review = secondsOf([&] { step2->FillReviewTab(); });
            print("review tab filled again", review);
            const double opening = secondsOf([&] {
                tarnwick::DlgCopyDB2 dialog(context, nullptr);
                dialog.Init();
            });
            print("step 2 made and filled (three tabs, twice)", opening);
        }
        const double tables = secondsOf([&] { bench::runShell("sqlite3 '" + wide + "' .tables > /dev/null"); });
        print("sqlite3 .tables", tables);
        // The shell's statements read back and counted: one CREATE TABLE per table.
        long long created = 0;
        const double schema =
            secondsOf([&] { created = bench::countInOutput("sqlite3 '" + wide + "' .schema", "CREATE TABLE"); });
        print("sqlite3 .schema", schema, std::to_string(created) + " tables");
        // The shell's count is held to the same number, so the ratio compares two readings of the
        // whole source. One failed round keeps planned false to the end.
        planned = planned && created == many;
        std::printf("  planning (Next) takes %.1f times sqlite3 .schema's time, listing %.1f times sqlite3 .tables\n",
                    planning / schema, listing / tables);
        ratios.push_back(planning / schema);
    }
    // With five rounds the sorted index is 5 / 2 = 2, the third value, so a single slow round
    // cannot move the result far.
    std::sort(ratios.begin(), ratios.end());
    std::printf("  planning / sqlite3 .schema, median of %d rounds: %.2f (goal at most 3)\n", kPlanningRounds,
                ratios[ratios.size() / 2]);
    std::printf("  check: %s\n",
                planned ? "every table planned with its columns, and listed by sqlite3" : "TABLES OR COLUMNS MISSING");
    // The exit status reflects the planning check alone; the times, the goal and the row count of
    // the real copy are only printed.
    return planned ? 0 : 1;
}
