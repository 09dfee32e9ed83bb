#pragma once
// The Job menu's commands on the user's saved jobs as a whole, whatever their kind: delete jobs
// one after another, and open a job in the editor of the table that holds it. Each does nothing
// for a user without a registration.

namespace tarnwick {

class ProgramContext;

// The job picker that deletes jobs, shown modally until Exit.
void doDeleteJob(ProgramContext& context);
// A job chosen in the job picker, opened in its editor: the data-management, validation or
// batch job editor, or the copy-database wizard.
void doEditJob(ProgramContext& context);

}  // namespace tarnwick
