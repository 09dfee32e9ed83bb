/*
 * Saves, loads and deletes statements in table QUERY and checks job names. The constructor ties
 * menu items and buttons to the three do methods, each wrapped by ReportedCommand so that an
 * exception they let through is still shown. These methods ask form_ for the user id, stop when it
 * is empty, and then run a dialog. Saving and loading reach the database after the dialog closes,
 * while deleting hands its statements to the dialog.
 */
#include "main/saved_queries.h"

#include "main/command_rows.h"
#include "main/form_main.h"
#include "main/shared_menus.h"

#include "common/dialogs/dlg_delete.h"
#include "common/dialogs/dlg_get_item.h"
#include "common/dialogs/dlg_get_obj_name.h"
#include "common/framework/command_dialog.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/store/app_db_statements.h"
#include "core/jobs/job_store.h"

#include "zelk/engine_errors.h"

#include <QPlainTextEdit>

#include <functional>
#include <utility>

namespace tarnwick {
namespace {

std::string listStatement(const std::string& userId) {
    return "SELECT QUERY_NAME FROM [zelk_default_dbalias].QUERY WHERE USER_ID=" + userId;
}

// Ends at the equals sign because the save and delete dialogs are given the text in that form,
// while doLoadQuery adds its own " ?". For user 7 it gives " WHERE USER_ID=7 AND QUERY_NAME =";
// the leading space keeps WHERE apart from the table name.
std::string ofUserAndName(const std::string& userId) { return " WHERE USER_ID=" + userId + " AND QUERY_NAME ="; }

}  // namespace

SavedQueries::SavedQueries(FormMain& form) : QObject(&form), form_(form), context_(form.context()) {
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"mnuSaveQuery", [this] { doSaveQuery(form_.txtQuery()); }},
        {"save_qry", [this] { doSaveQuery(form_.txtQuery()); }},
        {"mnuLoadQry", [this] { doLoadQuery(form_.txtQuery()); }},
        {"load_qry", [this] { doLoadQuery(form_.txtQuery()); }},
        {"mnuDeleteQuery", [this] { doDeleteQuery(); }},
    };
    for (const auto& [name, command] : commands) connectCommand(form_, name, ReportedCommand(context_, command));
}

void SavedQueries::doSaveQuery(QPlainTextEdit& queryBox) {
    const std::string userId = form_.GetUserID();
    // Without an id the condition would read "USER_ID= AND", so the command ends before a dialog
    // opens.
    if (userId.empty()) return;
    try {
        CommandDialog<DlgGetObjName> dialog(context_, &form_);
        dialog->Init("Save Query", "Query Name",
                     "SELECT COUNT(*) FROM [zelk_default_dbalias].QUERY" + ofUserAndName(userId));
        dialog->exec();
        if (!dialog->ok) return;
        // The question marks take the values in list order: first the name, then the text of the
        // box.
        WriteAppDb(
            *AppDatabaseOf(context_, &form_),
            "INSERT INTO [zelk_default_dbalias].QUERY(USER_ID, QUERY_NAME, QUERY_DEF) VALUES(" + userId + ", ?, ?)",
            {automation::Variant(dialog->objName), automation::Variant(queryBox.toPlainText().toStdString())});
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

void SavedQueries::doLoadQuery(QPlainTextEdit& queryBox) {
    const std::string userId = form_.GetUserID();
    if (userId.empty()) return;
    CommandDialog<DlgGetItem> dialog(context_, &form_);
    // This part stands outside the try: a failure here goes to the caller, whereas a failed read
    // below is dropped.
    if (!dialog->Init("Load Query", "choose query to load", listStatement(userId))) return;
    dialog->exec();
    if (!dialog->ok) return;
    try {
        const automation::Variant statement =
            ReadAppDbValue(*AppDatabaseOf(context_, &form_),
                           "SELECT QUERY_DEF FROM [zelk_default_dbalias].QUERY" + ofUserAndName(userId) + " ?",
                           {automation::Variant(dialog->SelectedItem)});
        if (!statement.isNull()) queryBox.setPlainText(QString::fromStdString(statement.toString()));
    } catch (...) {
        // a statement that cannot be read leaves the box as it was
    }
}

void SavedQueries::doDeleteQuery() {
    const std::string userId = form_.GetUserID();
    if (userId.empty()) return;
    try {
        CommandDialog<DlgDelete> dialog(context_, &form_);
        if (!dialog->Init("Delete Query", "choose query to deleted", listStatement(userId),
                          "DELETE FROM [zelk_default_dbalias].QUERY" + ofUserAndName(userId)))
            return;
        dialog->exec();
    } catch (const std::exception&) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

// False also stands for "not checked": an empty user id or another objectType returns before the
// job table is asked. Otherwise a count of 0 gives true and a count of 1 gives false.
bool SavedQueries::JobNameIsNew(const std::string& jobName, const std::string& objectType) {
    const std::string userId = form_.GetUserID();
    if (userId.empty() || objectType != "JOB") return false;
    return JobStore(AppDatabaseOf(context_, &form_), userId).countJobsNamed(jobName) <= 0;
}

}  // namespace tarnwick
