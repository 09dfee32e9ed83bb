// The registered user's saved statements in the application database's table QUERY, and the
// job-name check of the job editors. Names and statements are bound as parameters, so they
// are stored exactly as typed. A user who is not registered can do none of it.

#include "main/form_main.h"

#include "common/store/app_db_statements.h"
#include "common/framework/command_dialog.h"
#include "common/dialogs/dlg_delete.h"
#include "common/dialogs/dlg_get_item.h"
#include "common/dialogs/dlg_get_obj_name.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "jobs/job_store.h"

#include "zelk/engine_errors.h"

#include <QPlainTextEdit>

namespace tarnwick {
namespace {

std::string listStatement(const std::string& userId) {
    return "SELECT QUERY_NAME FROM [zelk_default_dbalias].QUERY WHERE USER_ID=" + userId;
}

std::string ofUserAndName(const std::string& userId) { return " WHERE USER_ID=" + userId + " AND QUERY_NAME ="; }

}  // namespace

void FormMain::doSaveQuery(QPlainTextEdit& queryBox) {
    const std::string userId = GetUserID();
    if (userId.empty()) return;
    try {
        CommandDialog<DlgGetObjName> dialog(context_, this);
        dialog->Init("Save Query", "Query Name",
                     "SELECT COUNT(*) FROM [zelk_default_dbalias].QUERY" + ofUserAndName(userId));
        dialog->exec();
        if (!dialog->ok) return;
        WriteAppDb(context_, this,
                   "INSERT INTO [zelk_default_dbalias].QUERY(USER_ID, QUERY_NAME, QUERY_DEF) VALUES(" + userId + ", ?, ?)",
                   {automation::Variant(dialog->objName), automation::Variant(queryBox.toPlainText().toStdString())});
    } catch (...) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

void FormMain::doLoadQuery(QPlainTextEdit& queryBox) {
    const std::string userId = GetUserID();
    if (userId.empty()) return;
    CommandDialog<DlgGetItem> dialog(context_, this);
    if (!dialog->Init("Load Query", "choose query to load", listStatement(userId))) return;
    dialog->exec();
    if (!dialog->ok) return;
    try {
        const automation::Variant statement =
            ReadAppDbValue(context_, this, "SELECT QUERY_DEF FROM [zelk_default_dbalias].QUERY" + ofUserAndName(userId) + " ?",
                           {automation::Variant(dialog->SelectedItem)});
        if (!statement.isNull()) queryBox.setPlainText(QString::fromStdString(statement.toString()));
    } catch (...) {
        // a statement that cannot be read leaves the box as it was
    }
}

void FormMain::doDeleteQuery() {
    const std::string userId = GetUserID();
    if (userId.empty()) return;
    try {
        CommandDialog<DlgDelete> dialog(context_, this);
        if (!dialog->Init("Delete Query", "choose query to deleted", listStatement(userId),
                          "DELETE FROM [zelk_default_dbalias].QUERY" + ofUserAndName(userId)))
            return;
        dialog->exec();
    } catch (...) {
        context_.userInterface().message(zelk::CurrentErrorDescription());
    }
}

bool FormMain::JobNameIsNew(const std::string& jobName, const std::string& objectType) {
    const std::string userId = GetUserID();
    if (userId.empty() || objectType != "JOB") return false;
    return JobStore(context_, this, userId).countJobsNamed(jobName) <= 0;
}

}  // namespace tarnwick
