#pragma once
// The main window's commands for tasks: Task Management, Submit Job (the task window opened on
// the job chosen), and the Job menu's hidden items over JOB_ORDER and JOB_RESULT. For a user who
// is not registered, Task Management and Submit Job say why they open no window and the hidden
// items do nothing; each shows its own failures.

namespace tarnwick {

class ProgramContext;
struct ProgramEntries;

void FillTaskEntries(ProgramEntries& entries);

// A new task window, shown modeless over the frame.
void OpenTaskManagement(ProgramContext& context);
// A job chosen from the user's jobs, then a new task window on it: its task in update mode, or
// a new task to submit.
void doSubmitJob(ProgramContext& context);
void doDeleteTask(ProgramContext& context);
void doEditTask(ProgramContext& context);
void doViewTaskResult(ProgramContext& context);
void doDeleteTaskResult(ProgramContext& context);

}  // namespace tarnwick
