// Usage (through bench/jobs/run.sh): jobs_bench [JOBS]   (100 when not given)
// One task whose batch script is JOBS lines "DOJOB tN", each a saved transfer job that moves
// 1,000 rows (its own id range) from a PostgreSQL table into another (through a second alias of
// the same database): the whole unattended
// road (task claimed, log opened, script parsed and walked, job rows read, the data service's
// transfer, task marked DONE). Beside it in the same run:
//  - the same JOBS transfers as direct ITarnwick::TransferData calls, so the difference is the
//    task runner's, the interpreter's and the job runners' own cost;
//  - what a user would run instead: a shell script of JOBS psql commands, each inserting the
//    range's missing rows (INSERT ... SELECT ... WHERE NOT EXISTS).
// Each road starts from an empty target and must end with every row there.

#include "common/store/app_db_statements.h"
#include "core/jobrunners/job_runners.h"
#include "core/jobs/task_runner.h"

#include "common/framework/program_context.h"

#include "automation/vb_date.h"
#include "bench_services.h"
#include "ui/headless_user_interface.h"
#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long long kRowsPerJob = 1000;
constexpr const char* kFields = "*id,name,qty";

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string rangeOf(int job) {
    return "id > " + std::to_string((job - 1) * kRowsPerJob) + " AND id <= " + std::to_string(job * kRowsPerJob);
}

std::string jobName(int job) { return "t" + std::to_string(job); }

long long targetRows(zelk::ITarnwick& engine) {
    std::string count = "select count(*) from [pg].jobs_btgt";
    return engine.SQLReadOne(count).toInt32();
}

void emptyTarget(zelk::ITarnwick& engine) {
    std::string empty = "pg: DELETE FROM jobs_btgt";
    engine.SQLWrite(empty);
}

void print(const char* what, long long rows, double seconds, long long arrived, int jobs) {
    std::printf("  %-50s %8lld rows %8.2f s %8.1f ms/job%s\n", what, rows, seconds, seconds * 1000 / jobs,
                arrived == rows ? "" : "  (rows missing!)");
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int jobs = argc > 1 ? std::atoi(argv[1]) : 100;
    const long long total = jobs * kRowsPerJob;
    const bench::TestServers servers;
    const std::string home = bench::freshEngineHome(servers, "jobs_bench", "unused.db");
    const std::string folder = home.substr(0, home.rfind('/'));

    bench::runShell(servers.psql("DROP TABLE IF EXISTS jobs_bsrc, jobs_btgt") + " > /dev/null");
    bench::runShell(servers.psql("CREATE TABLE jobs_bsrc (id INTEGER PRIMARY KEY, name VARCHAR(40), qty INTEGER); "
                                 "CREATE TABLE jobs_btgt (id INTEGER PRIMARY KEY, name VARCHAR(40), qty INTEGER); "
                                 "INSERT INTO jobs_bsrc SELECT i, 'name-' || i, i % 997 FROM generate_series(1, " +
                                 std::to_string(total) + ") i") +
                    " > /dev/null");

    tarnwick::ProgramContext context(std::make_shared<ui::HeadlessUserInterface>());
    context.setEngine(zelk::CreateTarnwick());
    zelk::ITarnwick& engine = context.requireEngine();
    // the engine moves rows between two aliases: here two of the same database
    engine.AddDbAlias("pg", "", servers.pgDsn, servers.pgUser, servers.pgPassword);
    engine.AddDbAlias("pgtarget", "", servers.pgDsn, servers.pgUser, servers.pgPassword);
    context.setAppDbConnection(engine.GetDbAlias("zelk_default_dbalias")->GetConnection());
    context.setUserId("1");

    tarnwick::JobStore store(AppDatabaseOf(context, nullptr), context.userId());
    std::string script;
    for (int job = 1; job <= jobs; ++job) {
        store.insertDataTransJob({jobName(job), "TRANSFER_DATA", 1, "[pg].jobs_bsrc", kFields, rangeOf(job),
                                  "[pgtarget].jobs_btgt", kFields, rangeOf(job), ""});
        script += "DOJOB " + jobName(job) + "\r\n";
    }
    store.insertBatchJob("hundred", script);
    store.insertTask("hundred", folder + "/hundred.log", "WAITING", automation::Now() - 1.0 / 1440);

    std::printf("%d transfer jobs of %lld rows each, PostgreSQL to PostgreSQL, %lld rows in all\n", jobs, kRowsPerJob,
                total);

    tarnwick::ProgramEngineRunner engineCalls(context, nullptr);
    tarnwick::TaskRunner runner(
        engineCalls, store,
        [&](tarnwick::JobTable table, const std::string& name, ui::UserInterface& userInterface) {
            return tarnwick::JobRunners(engineCalls, store, userInterface).Run(table, name);
        },
        [] { return automation::Now(); });
    const double taskRun = secondsOf([&] { runner.RunAllTasks(runner.LoadDueTasks()); });
    print("one task: batch script of DOJOB transfer jobs", total, taskRun, targetRows(engine), jobs);
    emptyTarget(engine);

    const double direct = secondsOf([&] {
        for (int job = 1; job <= jobs; ++job) {
            std::string source = std::string("[pg].jobs_bsrc(") + kFields + ") ON " + rangeOf(job);
            std::string target = std::string("[pgtarget].jobs_btgt(") + kFields + ") ON " + rangeOf(job);
            std::int32_t taskType = 1;
            std::int32_t updated = 0, inserted = 0, deleted = 0;
            engine.TransferData(source, target, taskType, updated, inserted, deleted);
        }
    });
    print("the same transfers as direct TransferData calls", total, direct, targetRows(engine), jobs);
    emptyTarget(engine);

    const std::string shellScript = folder + "/jobs.sh";
    {
        std::ofstream out(shellScript);
        for (int job = 1; job <= jobs; ++job)
            out << servers.psql("INSERT INTO jobs_btgt SELECT s.id, s.name, s.qty FROM jobs_bsrc s WHERE s." +
                                rangeOf(job) + " AND NOT EXISTS (SELECT 1 FROM jobs_btgt t WHERE t.id = s.id)")
                << " > /dev/null\n";
    }
    const double shell = secondsOf([&] { bench::runShell("bash " + shellScript); });
    print("a shell script of psql commands (one per job)", total, shell, targetRows(engine), jobs);

    bench::runShell(servers.psql("DROP TABLE IF EXISTS jobs_bsrc, jobs_btgt") + " > /dev/null");
    return 0;
}
