#pragma once
// The copy-database wizard as the main window starts it: a new plan through steps 1, 2 and 3,
// or a saved copy job opened at step 2. Both work on the program's one current plan.

#include <string>

namespace tarnwick {

class ProgramContext;
struct ProgramEntries;

// Fills the wizard's entries of the program's entry table.
void FillCopyDbEntries(ProgramEntries& entries);

// A new plan: aliases and tables (step 1), editing (step 2), run and save (step 3); the target
// alias's lists are read again afterwards.
void doNewCopyDbJob(ProgramContext& context);
// The user's saved copy job at step 2, then step 3.
void EditCopyDbJob(ProgramContext& context, const std::string& jobName);
// A saved copy job chosen in the copy-job picker, then EditCopyDbJob.
void doEditCopyDbJob(ProgramContext& context);

}  // namespace tarnwick
