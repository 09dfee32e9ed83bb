// The main window's task schedule as far as the start-up uses it. Reading the user's next
// waiting task is not part of this window yet: until it is, the next run lies a year ahead,
// as it does when no task waits.

#include "main/form_main.h"

#include "automation/vb_date.h"

namespace tarnwick {
namespace {

constexpr double kDaysWithoutTask = 365;

}  // namespace

void FormMain::ScheduleNextTask() {
    TaskRunTime = automation::Now() + kDaysWithoutTask;
    Task1Name.clear();
}

}  // namespace tarnwick
