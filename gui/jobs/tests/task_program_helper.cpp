// Another program on the test's program folder (TARNWICK_HOME) and application database,
// started and ended while the test's program runs. "open": its engine opens the application
// database, and the program ends. "tick <moment>": the program of user 1, with auto-run on,
// whose job timer ticks once at that moment (a date serial) and runs the tasks then due. It
// prints "ended" once it has let go of everything.

#include "jobs/run_due_tasks.h"

#include "main/form_main.h"
#include "main/task_schedule.h"

#include "common/framework/program_context.h"

#include "ui/headless_user_interface.h"
#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"
#include "zelk/user_interface.h"

#include <QApplication>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

using namespace tarnwick;

namespace {

void tickOnce(ProgramContext& context, double moment) {
    context.setAppDbConnection(context.requireEngine().GetDbAlias("zelk_default_dbalias")->GetConnection());
    context.setUserId("1");
    FormMain main(context, nullptr);
    main.taskSchedule().setClock({[moment] { return moment; }, [] {}});
    ProgramEntries entries;
    entries.RunDueTasks = [](ProgramContext& programContext, FormMain& clicked) {
        RunDueTasks(programContext, clicked);
    };
    main.setEntries(entries);
    main.taskSchedule().AutoRunSwitch();
    main.taskSchedule().ScheduleNextTask();
    main.taskSchedule().JobTimer_Timer();
    QCoreApplication::sendPostedEvents();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "open" && !(mode == "tick" && argc == 3)) return 2;
    QApplication application(argc, argv);
    {
        auto ui = std::make_shared<ui::HeadlessUserInterface>();
        zelk::SetUserInterface(ui);
        ProgramContext context(ui);
        context.setProgramDir(std::getenv("TARNWICK_HOME"));
        context.setEngine(zelk::CreateTarnwick());
        if (mode == "tick") tickOnce(context, std::atof(argv[2]));
        zelk::SetUserInterface(nullptr);
    }
    std::cout << "ended" << std::endl;
    return 0;
}
