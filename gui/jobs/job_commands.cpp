/*
 * Deletes saved jobs in a modal picker, and opens a chosen one in the editor for its kind. Both
 * commands end at once on an empty user id and show their picker only when its Init succeeds. For
 * editing, the picker yields a job name and a table name, and the table name decides which editor
 * opens. The copy-database wizard is reached through the main window's entry table, the other
 * editors by direct calls.
 */
#include "jobs/job_commands.h"

#include "core/jobs/job_store.h"
#include "jobs/job_entries.h"
#include "jobs/job_pickers.h"

#include "main/form_main.h"
#include "main/program_entries.h"

#include "common/framework/command_dialog.h"
#include "common/framework/program_context.h"

#include "automation/vb_text.h"
#include "zelk/engine_errors.h"

namespace tarnwick {
namespace {

// The copy-database wizard lives above the job windows: it is reached through the program's
// entry table.
void openCopyJob(ProgramContext& context, const std::string& jobName) {
    const FormMain* main = context.loadedInstance<FormMain>();
    // Without a main window a default entry table stands in, so the check below covers that case
    // too.
    const ProgramEntries entries = main ? main->entries() : ProgramEntries{};
    if (!entries.has("EditCopyDbJob")) {
        context.userInterface().message(entries.missingReason("EditCopyDbJob"));
        return;
    }
    entries.EditCopyDbJob(context, jobName);
}

// The editor of a job kept in that table (as Q_ALL_JOBS's TBL names it); nothing for a table
// that holds no jobs.
void openJobEditor(ProgramContext& context, const std::string& table, const std::string& jobName) {
    const std::optional<JobTable> kind = JobTableNamed(table);
    if (!kind) return;
    switch (*kind) {
    case JobTable::ValidationJob: return OpenValidationJob(context, jobName);
    // A saved job is opened by name with an empty job type; DoDataService passes the reverse, a
    // type and no name.
    case JobTable::DataTransJob: return OpenDataTransJob(context, jobName, "");
    case JobTable::BatchJob: return OpenBatchJob(context, jobName);
    case JobTable::CopyDb: return openCopyJob(context, jobName);
    }
}

}  // namespace

void doDeleteJob(ProgramContext& context) {
    const std::string uid = context.userId();
    if (uid.empty()) return;
    try {
        CommandDialog<DlgDeleteJob> picker(context, context.frame());
        if (picker->Init(uid)) picker->exec();
    } catch (const std::exception&) {
        context.userInterface().message(zelk::CurrentErrorDescription());
    }
}

void doEditJob(ProgramContext& context) {
    const std::string uid = context.userId();
    if (uid.empty()) return;
    std::string jobName;
    std::string table;
    {
        // The picker lives only in this block and is gone before an editor opens, so its results
        // are copied out first.
        CommandDialog<DlgGetJobItem> picker(context, context.frame());
        if (!picker->Init(uid, JobTypeFilter::all())) return;
        picker->exec();
        if (!picker->ok) return;
        jobName = picker->SelectedItem;
        table = automation::Trim(picker->SelectedTable);
    }
    try {
        openJobEditor(context, table, jobName);
    } catch (const std::exception&) {
        context.userInterface().message(zelk::CurrentErrorDescription());
    }
}

}  // namespace tarnwick
