#include "copydb/copy_wizard.h"

#include "copydb/copy_plan.h"
#include "copydb/dlg_copy_db1.h"
#include "copydb/dlg_copy_db2.h"
#include "copydb/dlg_copy_db3.h"
#include "copydb/dlg_get_copy_db_job.h"

#include "main/form_main.h"
#include "main/program_entries.h"

#include "common/form_conventions.h"
#include "common/program_context.h"
#include "common/shared_procedures.h"

#include <QPointer>

namespace tarnwick {
namespace {

constexpr const char* kEmptyPlan = "Copy list is empty.";

// The dialog unloaded on every way out of the step that made it.
template <typename Dialog>
class Loaded {
public:
    explicit Loaded(Dialog* dialog) : dialog_(dialog) {}
    ~Loaded() {
        if (dialog_) Unload(*dialog_);
    }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    Dialog* operator->() const { return dialog_; }
    Dialog& operator*() const { return *dialog_; }
    explicit operator bool() const { return !dialog_.isNull(); }

private:
    QPointer<Dialog> dialog_;
};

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
    Loaded<DlgCopyDB3> step3(new DlgCopyDB3(context, context.frame()));  // owned by the frame
    step3->exec();
}

}  // namespace

void doNewCopyDbJob(ProgramContext& context) {
    InitCopyDB(context.userId());
    std::string targetAlias;
    {
        Loaded<DlgCopyDB1> step1(new DlgCopyDB1(context, context.frame()));  // owned by the frame
        if (!step1->Init()) return;
        step1->exec();
        targetAlias = step1->GetInfo("target alias").toString();
        if (step1->GetInfo("next").toString() == "no") return;
        Loaded<DlgCopyDB2> step2(step1->GetNextDlg());
        if (!step2) return;
        step2->selectTab(1);
        if (!editPlan(context, *step2)) return;
    }
    runAndSave(context);
    if (!targetAlias.empty()) context.defaultInstance<FormMain>().RefreshAlias(targetAlias);
}

void EditCopyDbJob(ProgramContext& context, const std::string& jobName) {
    InitCopyDB(context.userId());
    CopyDatabase& plan = CopyJob();
    plan.Load(context, context.frame(), context.userInterface(), jobName);
    // the review and many-to-one tabs offer the source alias's tables, as after step 1
    if (!plan.srcAlias.empty()) {
        try {
            plan.ReadSourceAlias(context);
        } catch (const std::exception& error) {
            context.userInterface().message(ErrorDescription(error));
        }
    }
    {
        Loaded<DlgCopyDB2> step2(new DlgCopyDB2(context, context.frame()));  // owned by the frame
        if (!step2->Init() || !editPlan(context, *step2)) return;
    }
    runAndSave(context);
}

void doEditCopyDbJob(ProgramContext& context) {
    if (context.userId().empty()) return;
    std::string jobName;
    {
        Loaded<DlgGetCopyDBJob> picker(new DlgGetCopyDBJob(context, context.frame()));  // owned by the frame
        if (!picker->Init(context.userId())) return;
        picker->exec();
        if (!picker->ok) return;
        jobName = picker->SelectedItem;
    }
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
