/*
 * Carries out the task commands by picking a job name in a dialog and acting on it. Two commands
 * lead to the task window through newTaskWindow, once a registered user is confirmed. The four
 * hidden items share deleteRows and showRowStatement and differ only in table and wording. ofUser
 * builds the condition on the user for every statement here, so a list and the statement that
 * follows it cover the same user's rows. FillTaskEntries hands the commands out as function
 * pointers.
 */
#include "jobs/task_commands.h"

#include "core/jobs/job_store.h"
#include "jobs/dlg_task.h"
#include "jobs/job_pickers.h"

#include "main/program_entries.h"

#include "common/dialogs/dlg_delete.h"
#include "common/dialogs/dlg_get_item.h"
#include "common/framework/command_dialog.h"
#include "common/framework/program_context.h"
#include "common/helpers/list_controls.h"
#include "common/helpers/sql_text_helpers.h"

#include "zelk/engine_errors.h"
#include "zelk/text_values.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>

namespace tarnwick {
namespace {

// The tables of the hidden items: JOB_ORDER ("Task") and JOB_RESULT ("Task Result").
struct NamedRows {
    // Goes into the SQL text as it stands, without quoting, so it must remain a fixed table name.
    const char* table;
    const char* object;
};
constexpr NamedRows kJobOrder{"JOB_ORDER", "task"};
constexpr NamedRows kJobResult{"JOB_RESULT", "task result"};

// The registered id is a number of the program's own user table, not a text the user typed.
std::string ofUser(const NamedRows& rows, const std::string& userId) {
    // The blank in front lets a caller put "SELECT JOB_NAME" or "DELETE" directly before it. User
    // 7 on JOB_ORDER gives " FROM [zelk_default_dbalias].JOB_ORDER WHERE USER_ID=7". An empty id
    // would leave the condition without a value, so callers must return before building it.
    return std::string(" FROM [zelk_default_dbalias].") + rows.table + " WHERE USER_ID=" + userId;
}

std::string listStatement(const NamedRows& rows, const std::string& userId) {
    return "SELECT JOB_NAME" + ofUser(rows, userId);
}

// Runs no statement itself: the dialog gets the list statement and a DELETE that stops after
// "JOB_NAME =", which is incomplete until a name follows.
void deleteRows(ProgramContext& context, const NamedRows& rows, const std::string& caption) {
    const std::string userId = context.userId();
    if (userId.empty()) return;
    try {
        CommandDialog<DlgDelete> dialog(context, context.frame());
        if (!dialog->Init(caption, "choose " + std::string(rows.object) + " to deleted", listStatement(rows, userId),
                          "DELETE" + ofUser(rows, userId) + " AND JOB_NAME ="))
            return;
        dialog->exec();
    } catch (const std::exception&) {
        context.userInterface().message(zelk::CurrentErrorDescription());
    }
}

// The statement that would read the chosen row, shown, not run.
void showRowStatement(ProgramContext& context, const NamedRows& rows, const std::string& caption,
                      const std::string& label) {
    const std::string userId = context.userId();
    if (userId.empty()) return;
    try {
        CommandDialog<DlgGetItem> dialog(context, context.frame());
        if (!dialog->Init(caption, label, listStatement(rows, userId))) return;
        dialog->exec();
        if (!dialog->ok) return;
        // The name is text and needs TextLiteral to become an SQL literal, unlike the numeric user
        // id.
        context.userInterface().message("SELECT *" + ofUser(rows, userId) +
                                        " AND JOB_NAME=" + zelk::TextLiteral(dialog->SelectedItem));
    } catch (const std::exception&) {
        context.userInterface().message(zelk::CurrentErrorDescription());
    }
}

constexpr const char* kNoRegisteredUser =
    "No registered user is logged on, so there are no tasks to list: tasks belong to the registered user "
    "logged on. Log on with a registered user name and password, or add a user with Add User.";

// Whether a registered user is logged on; when none is, the user is told why no task window opens.
bool registeredUserLoggedOn(ProgramContext& context) {
    if (!context.userId().empty()) return true;
    context.userInterface().message(kNoRegisteredUser, "Task Management");
    return false;
}

// A new task window, initialised; none, after its own message, when Init failed.
DlgTask* newTaskWindow(ProgramContext& context) {
    // The guarded pointer turns null if the window is destroyed during Init or show, so the Unload
    // below can't reach a deleted object.
    QPointer<DlgTask> window = new DlgTask(context, context.frame());  // owned by the frame
    try {
        if (window->Init()) {
            window->show();
            return window;
        }
    } catch (const std::exception&) {
        context.userInterface().message(zelk::CurrentErrorDescription());
    }
    // Reached when Init returns false as well as after an exception, so a window that failed to
    // initialise doesn't stay with the frame.
    if (window) Unload(*window);
    return nullptr;
}

}  // namespace

void OpenTaskManagement(ProgramContext& context) {
    if (registeredUserLoggedOn(context)) newTaskWindow(context);
}

void doSubmitJob(ProgramContext& context) {
    if (!registeredUserLoggedOn(context)) return;
    const std::string userId = context.userId();
    // Declared outside the block because the picker goes out of scope before the task window is
    // created.
    std::string jobName;
    {
        CommandDialog<DlgGetJobItem> picker(context, context.frame());
        if (!picker->Init(userId, JobTypeFilter::all())) return;
        picker->setWindowTitle("Submit Job");
        picker->ObjectLbl().setText("Select Job to Submit");
        picker->exec();
        if (!picker->ok) return;
        jobName = picker->SelectedItem;
    }
    QPointer<DlgTask> window = newTaskWindow(context);
    // newTaskWindow has dealt with its own failure, so nothing is reported again here.
    if (!window) return;
    try {
        // The window is already on screen at this point; if the selection raises, it is unloaded
        // rather than left open without the chosen job.
        SelectListItem(window->JobNameCombo(), automation::Variant(jobName));
    } catch (const std::exception&) {
        context.userInterface().message(zelk::CurrentErrorDescription());
        if (window) Unload(*window);
    }
}

void doDeleteTask(ProgramContext& context) { deleteRows(context, kJobOrder, "Delete Task"); }

void doDeleteTaskResult(ProgramContext& context) { deleteRows(context, kJobResult, "Delete Task Result"); }

void doEditTask(ProgramContext& context) { showRowStatement(context, kJobOrder, "Edit Task", "choose task to edit"); }

void doViewTaskResult(ProgramContext& context) {
    showRowStatement(context, kJobResult, "View Task Result", "choose task result to view");
}

void FillTaskEntries(ProgramEntries& entries) {
    entries.OpenTaskManagement = &OpenTaskManagement;
    entries.doSubmitJob = &doSubmitJob;
    entries.doDeleteTask = &doDeleteTask;
    entries.doEditTask = &doEditTask;
    entries.doViewTaskResult = &doViewTaskResult;
    entries.doDeleteTaskResult = &doDeleteTaskResult;
}

}  // namespace tarnwick
