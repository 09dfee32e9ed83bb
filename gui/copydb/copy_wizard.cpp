/*
 * Opens the wizard's dialogs one after another over the single plan that CopyJob() returns.
 * InitCopyDB runs first on both paths; a new job then takes its tables from step 1, while a saved
 * one is loaded by name. Both go through editPlan, which decides whether step 3 opens, and a
 * cancelled step ends the sequence early.
 */
#include "copydb/copy_wizard.h"

#include "copydb/dlg_copy_db1.h"
#include "copydb/dlg_copy_db2.h"
#include "copydb/dlg_copy_db3.h"
#include "copydb/dlg_get_copy_db_job.h"
#include "core/copyplan/copy_plan.h"

#include "main/form_main.h"
#include "main/program_entries.h"

#include "common/framework/command_dialog.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/store/app_db_statements.h"

namespace tarnwick {
namespace {

constexpr const char* kEmptyPlan = "Copy list is empty.";

// Step 2 shown; true when it ended with Next and the plan holds a table.
bool editPlan(ProgramContext& context, DlgCopyDB2& step2) {
    step2.exec();
    if (QWidget* frame = context.frame()) frame->update();
    if (!step2.ok) return false;
    if (!CopyListEmpty()) return true;
    context.userInterface().message(kEmptyPlan);
    return false;
}

void runAndSave(ProgramContext& context) {
    CommandDialog<DlgCopyDB3> step3(context, context.frame());
    step3->exec();
}

}  // namespace

void doNewCopyDbJob(ProgramContext& context) {
    InitCopyDB(context.userId());
    std::string targetAlias;
    {
        CommandDialog<DlgCopyDB1> step1(context, context.frame());
        if (!step1->Init()) return;
        step1->exec();
        // Copied out here because step1 goes out of scope before the refresh that needs the name.
        targetAlias = step1->GetInfo("target alias").toString();
        if (step1->GetInfo("next").toString() == "no") return;
        // Step 1 has already built and initialised this dialog, so Init is not called again; a
        // null pointer means there is nothing to edit and the job ends.
        CommandDialog<DlgCopyDB2> step2(step1->GetNextDlg());
        if (!step2) return;
        step2->selectTab(1);
        if (!editPlan(context, *step2)) return;
    }
    runAndSave(context);
    // runAndSave returns no outcome, so the refresh follows step 3 however that dialog was closed.
    if (!targetAlias.empty()) context.defaultInstance<FormMain>().RefreshAlias(targetAlias);
}

void EditCopyDbJob(ProgramContext& context, const std::string& jobName) {
    InitCopyDB(context.userId());
    CopyDatabase& plan = CopyJob();
    plan.Load(AppDatabaseOf(context, context.frame()), context.userId(), context.userInterface(), jobName);
    // the review and many-to-one tabs offer the source alias's tables, as after step 1
    if (!plan.srcAlias.empty()) {
        // A failure to read the source alias is only reported: the loaded plan is still opened for
        // editing.
        try {
            ProgramEngineRunner engineCalls(context, nullptr);
            plan.ReadSourceAlias(context.tableCache(), engineCalls);
        } catch (const std::exception& error) {
            context.userInterface().message(ErrorDescription(error));
        }
    }
    {
        CommandDialog<DlgCopyDB2> step2(context, context.frame());
        if (!step2->Init() || !editPlan(context, *step2)) return;
    }
    runAndSave(context);
}

void doEditCopyDbJob(ProgramContext& context) {
    if (context.userId().empty()) return;
    std::string jobName;
    {
        CommandDialog<DlgGetCopyDBJob> picker(context, context.frame());
        if (!picker->Init(context.userId())) return;
        picker->exec();
        if (!picker->ok) return;
        jobName = picker->SelectedItem;
    }
    // Load runs outside the inner try of EditCopyDbJob, so its failure arrives here and becomes a
    // message.
    try {
        EditCopyDbJob(context, jobName);
    } catch (const std::exception& error) {
        context.userInterface().message(ErrorDescription(error));
    }
}

void FillCopyDbEntries(ProgramEntries& entries) {
    entries.doNewCopyDbJob = &doNewCopyDbJob;
    entries.doEditCopyDbJob = &doEditCopyDbJob;
}

}  // namespace tarnwick
