// Usage (through bench/copydb/run.sh): copydb_bench [MAX_ROWS]   (100000 when not given)
// A SQLite file of 50 tables of 1,000 to MAX_ROWS rows (evenly spread), each with an index,
// copied whole by a copy plan (CopyDatabase::CloneTables: table, rows and index) into
// PostgreSQL, MariaDB and a SQLite file. Beside it in the same run: ITarnwick::CreateTableAs
// alone on the same tables into PostgreSQL (the engine's copy without the plan's statements
// and indexes), and pgloader from the SQLite file into PostgreSQL, the tool a user would pick.

#include "core/copyplan/copy_plan.h"

#include "common/framework/program_context.h"

#include "bench_services.h"
#include "copy_source_db.h"
#include "ui/headless_user_interface.h"
#include "zelk/tarnwick.h"

#include <QApplication>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using copydb_bench::kFewestRows;
using copydb_bench::kTables;
using copydb_bench::makeSource;
using copydb_bench::secondsOf;
using copydb_bench::tableName;

// Each drop fails on its own: a table that is not there, as before a first copy, must not keep the
// others from being dropped.
void dropAll(zelk::ITarnwick& engine, const std::string& alias) {
    for (int i = 1; i <= kTables; ++i) {
        std::string drop = alias + ": DROP TABLE " + tableName(i);
        try {
            engine.SQLWrite(drop);
        } catch (...) {
        }
    }
}

// Checks a copy by counting what is in the target. Each table's count is read as 32 bits, and the
// sum is kept in 64.
long long countAll(zelk::ITarnwick& engine, const std::string& alias) {
    long long total = 0;
    for (int i = 1; i <= kTables; ++i) {
        std::string count = "select count(*) from [" + alias + "]." + tableName(i);
        total += engine.SQLReadOne(count).toInt32();
    }
    return total;
}

// Marks the line when the target's count differs from the source's rows; the run goes on either
// way.
void print(const char* what, long long rows, double seconds, long long arrived) {
    std::printf("  %-52s %9lld rows %8.2f s %10.0f rows/s%s\n", what, rows, seconds,
                seconds > 0 ? static_cast<double>(rows) / seconds : 0.0, arrived == rows ? "" : "  (rows missing!)");
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin when it is constructed; a
    // value already set is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const long long most = argc > 1 ? std::atoll(argv[1]) : 100000;
    const bench::TestServers servers;
    // Empties the folder, so it has to run before the source file is made there, and sets
    // TARNWICK_HOME ahead of the engine's creation.
    const std::string liteTarget = bench::freshEngineHome(servers, "copydb_bench", "target.db");
    const std::string home = liteTarget.substr(0, liteTarget.rfind('/'));
    const std::string source = home + "/source.db";
    // With 100000 rows at most, table 1 gets 1000 rows, table 2 gets 1000 + 99000 * 1 / 49 = 3020
    // and table 50 the full 100000.
    const long long total = makeSource(source, most);

    tarnwick::ProgramContext context(std::make_shared<ui::HeadlessUserInterface>());
    context.setEngine(zelk::CreateTarnwick());
    zelk::ITarnwick& engine = context.requireEngine();
    engine.AddDbAlias("src", source);
    engine.AddDbAlias("lite", liteTarget);
    engine.AddDbAlias("pg", "", servers.pgDsn, servers.pgUser, servers.pgPassword);
    if (!servers.mariaDsn.empty())
        engine.AddDbAlias("maria", "", servers.mariaDsn, servers.mariaUser, servers.mariaPassword);

    tarnwick::CopyDatabase plan;
    plan.CopyDBInit("1");
    tarnwick::ProgramEngineRunner engineCalls(context, nullptr);
    // One plan serves all the targets: its source and tables are set up once, outside the timing,
    // and the loop below changes only the target alias.
    plan.SetSrcDbAlias(context.tableCache(), engineCalls, "src");
    for (int i = 1; i <= kTables; ++i) {
        auto table = std::make_shared<tarnwick::CopyTable>();
        table->Init(engineCalls, plan, tableName(i), true, true);
        plan.CopyTables.Add(table, table->name);
    }

    std::printf("Copy of %d SQLite tables, %lld to %lld rows each, %lld rows in all\n", kTables, kFewestRows, most,
                total);
    for (const char* target : {"pg", "maria", "lite"}) {
        if (std::string(target) == "maria" && servers.mariaDsn.empty()) continue;
        // Dropped before the copy, so that leftovers of a run cut short cannot disturb it, and
        // after it, so that the names in pg are free for the measurements that follow.
        dropAll(engine, target);
        plan.SetTgtDbAlias(context.tableCache(), engineCalls, target);
        const double seconds = secondsOf([&] { plan.CloneTables(engineCalls, "", nullptr); });
        const std::string what = std::string("CloneTables into ") + target + " (tables, rows, indexes)";
        // The count runs once the clock has stopped, so the check adds nothing to the copy's time.
        print(what.c_str(), total, seconds, countAll(engine, target));
        dropAll(engine, target);
    }

    const double createAs = secondsOf([&] {
        for (int i = 1; i <= kTables; ++i) {
            std::string query = "select * from [src]." + tableName(i);
            engine.CreateTableAs("[pg]." + tableName(i), query);
        }
    });
    print("CreateTableAs alone into pg (tables, rows)", total, createAs, countAll(engine, "pg"));
    dropAll(engine, "pg");

    // The shell's command -v exits with 0 only when it finds the program; without pgloader the
    // benchmark still ends normally.
    if (std::system("command -v pgloader > /dev/null") == 0) {
        const double loader = secondsOf([&] {
            // The time includes the tool's own start. A failing pgloader makes runShell throw, and
            // nothing here catches that, so the run ends without its figure.
            bench::runShell("pgloader --quiet --root-dir '" + home + "/pgloader' 'sqlite://" + source + "' 'pgsql://" +
                            servers.pgUser + ":" + servers.pgPassword + "@127.0.0.1:" + servers.pgPort + "/" +
                            servers.pgDatabase + "' > /dev/null");
        });
        print("pgloader into pg (tables, rows, indexes)", total, loader, countAll(engine, "pg"));
        dropAll(engine, "pg");
    } else {
        std::printf("  pgloader is not installed: its figures are left out\n");
    }
    return 0;
}
