#include "jobs/job_entries.h"

#include "jobs/column_editor_host.h"
#include "jobs/dlg_batch_job.h"
#include "jobs/dlg_check_key.h"
#include "jobs/dlg_col_edit2.h"
#include "jobs/dlg_data_trans.h"
#include "jobs/dlg_expr_editor.h"
#include "jobs/dlg_validation.h"
#include "jobs/job_commands.h"
#include "jobs/run_due_tasks.h"
#include "jobs/task_commands.h"

#include "main/dlg_new_table.h"
#include "main/program_entries.h"

#include "common/dialogs/dlg_filter_sort.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"

#include "zelk/engine_errors.h"

#include <QCheckBox>
#include <QPointer>

namespace tarnwick {
namespace {

constexpr const char* kNewTableHostName = "ColumnEditorHost";

// The Create Table dialog as a host of the column editor: the editor types into its query box.
// A child of the dialog, made at the first binding, so it goes with the dialog.
class NewTableHost : public QObject, public ColumnEditorHost {
public:
    explicit NewTableHost(DlgNewTable& dialog) : QObject(&dialog), dialog_(dialog) { setObjectName(kNewTableHostName); }

    static NewTableHost& of(DlgNewTable& dialog) {
        for (QObject* child : dialog.children())
            if (auto* host = dynamic_cast<NewTableHost*>(child)) return *host;
        return *new NewTableHost(dialog);  // owned by the dialog
    }

    Kind hostKind() const override { return Kind::NewTable; }
    QWidget& hostWindow() override { return dialog_; }
    QCheckBox& EditorOn() override { return dialog_.EditorOn(); }

private:
    DlgNewTable& dialog_;
};

void showColumnEditorFor(ProgramContext& context, DlgNewTable& dialog, bool shown) {
    ShowColumnEditor(context, NewTableHost::of(dialog), dialog, shown);
}

// The expression editor as the filter dialog's companion: shown modally over it, hidden when
// the dialog's box is unticked.
void showExpressionEditorFor(ProgramContext& context, DlgFilter& dialog, bool shown) {
    if (!shown) {
        if (dlgExprEditor* editor = context.loadedInstance<dlgExprEditor>()) editor->hide();
        return;
    }
    try {
        dlgExprEditor& editor = context.defaultInstance<dlgExprEditor>();
        // shown modeless for another host, it is shown again as a modal window
        editor.hide();
        if (!dialog.exprEditorInitDone) {
            editor.Init();
            dialog.exprEditorInitDone = true;
        }
        editor.SetForm(&dialog);
        editor.exec();
    } catch (const std::exception&) {
        context.userInterface().message(zelk::CurrentErrorDescription());
    }
}

template <typename Window>
void showKeyCheck(ProgramContext& context) {
    try {
        Window& window = context.defaultInstance<Window>();
        window.show();
        window.raise();
    } catch (const std::exception&) {
        context.userInterface().message(zelk::CurrentErrorDescription());
    }
}

// A new job editor, owned by the frame, shown modeless when its Init gives True; a failure is
// shown, and a window that does not open is unloaded.
template <typename Window, typename Init>
void openEditorWindow(ProgramContext& context, Init init) {
    QPointer<Window> window;
    try {
        window = new Window(context, context.frame());  // owned by the frame
        if (init(*window)) {
            window->show();
            return;
        }
    } catch (const std::exception&) {
        context.userInterface().message(zelk::CurrentErrorDescription());
    }
    if (window && window->IsLoaded) Unload(*window);
}

}  // namespace

void OpenValidationJob(ProgramContext& context, const std::string& jobName) {
    openEditorWindow<DlgValidation>(context,
                                    [&](DlgValidation& window) { return window.Init(context.userId(), jobName); });
}

void OpenBatchJob(ProgramContext& context, const std::string& jobName) {
    openEditorWindow<DlgBatchJob>(context, [&](DlgBatchJob& window) { return window.Init(context.userId(), jobName); });
}

void ShowCheckKey(ProgramContext& context) { showKeyCheck<DlgCheckKey>(context); }

void ShowCheckMapping(ProgramContext& context) { showKeyCheck<DlgCheckMapping>(context); }

void OpenDataTransJob(ProgramContext& context, const std::string& jobName, const std::string& jobType) {
    openEditorWindow<DlgDataTrans>(
        context, [&](DlgDataTrans& window) { return window.Init(context.userId(), jobName, jobType); });
}

void DoDataService(ProgramContext& context, std::int16_t index) {
    const JobTypeNames& names = context.jobTypeNames();
    if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return;
    OpenDataTransJob(context, "", names[static_cast<std::size_t>(index)]);
}

void FillJobEntries(ProgramEntries& entries) {
    entries.DoDataService = &DoDataService;
    entries.OpenDataTransJob = &OpenDataTransJob;
    entries.OpenValidationJob = &OpenValidationJob;
    entries.OpenBatchJob = &OpenBatchJob;
    entries.doDeleteJob = &doDeleteJob;
    entries.doEditJob = &doEditJob;
    entries.ShowCheckKey = &ShowCheckKey;
    entries.ShowCheckMapping = &ShowCheckMapping;
    entries.DlgColEdit2 = &showColumnEditorFor;
    entries.RunDueTasks = &RunDueTasks;
    entries.dlgExprEditor = &showExpressionEditorFor;
    FillTaskEntries(entries);
}

}  // namespace tarnwick
