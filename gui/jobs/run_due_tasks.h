#pragma once
// The main window's run of the logged-on user's due tasks (the hidden "Run Task" button's
// click): under the window's busy flag and with its clock, the running-task notice on screen
// and "Running Task" in the status bar while the tasks run one by one, unattended.

namespace tarnwick {

class FormMain;
class ProgramContext;

// Nothing while a run is going on (the busy flag is set before anything else, so a click that
// comes while the notice is drawn returns at once) or while auto-run is off. Failures reach the
// caller after the notice, the status text and the task list are put back.
void RunDueTasks(ProgramContext& context, FormMain& main);

}  // namespace tarnwick
