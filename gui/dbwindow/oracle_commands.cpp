// The DB Info entry that an Oracle window shows as "Run Script File" and a SQL Server or Sybase
// window as "Change Database".

#include "dbwindow/oracle_tools.h"

#include "dbwindow/dlg_change_db.h"
#include "dbwindow/dlg_run_ora_script.h"
#include "dbwindow/form_sub_main.h"
#include "dbwindow/object_tree.h"
#include "dbwindow/query_results.h"
#include "dbwindow/sql_plus.h"
#include "dbwindow/sub_main_commands.h"

#include "common/framework/command_dialog.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include "zelk/db_alias.h"

#include <QAction>
#include <QPlainTextEdit>

namespace tarnwick {

OracleTools::OracleTools(FormSubMain& form) : form_(form), context_(form.context()) {}

// One menu action serves both commands, and its caption decides which one runs. The comparison is
// exact: a caption changed elsewhere has to be changed here too, or the click does nothing.
void OracleTools::mnuSQLPlus_Click() {
    const QString caption = form_.findChild<QAction*>("mnuSQLPlus")->text();
    if (caption == "Run Script File")
        doRunScriptFile();
    else if (caption == "Change Database")
        doChangeDatabase();
}

void OracleTools::doRunScriptFile() {
    // Checked first, so the password is not fetched and no dialog opens when the script could not
    // be run.
    if (FindSqlPlus().empty()) {
        showMessage("Sorry, cannot find SQLPlus");
        return;
    }
    try {
        const zelk::IDbAlias& alias = *form_.dbAlias();
        const std::string server = GetDsnServerName(alias.DSN());
        CommandDialog<DlgRunOraScript> dialog(context_, &form_);
        dialog->Init(alias.uid(), zelk::ConnectionPassword(alias), server);
        dialog->exec();
    } catch (const std::exception& error) {
        showMessage(ErrorDescription(error));
    }
}

void OracleTools::doChangeDatabase() {
    // Declared outside the block because the dialog is destroyed at its end, before the statement
    // runs and the window refreshes.
    std::string name;
    {
        CommandDialog<DlgChangeDB> dialog(context_, &form_);
        dialog->setDatabases(form_.objectTree().SqlServerCatalogs());
        dialog->exec();
        name = dialog->DatabaseName;
    }
    // No name, or the database the tree already shows, leaves the editor and the connection
    // untouched.
    if (name.empty() || name == form_.objectTree().DefaultDbName()) return;
    // The statement replaces the text of the query editor and runs from there. It has to come
    // before the refresh, which should find the connection already in the new database.
    form_.txtQuery().setPlainText(QString::fromStdString("use " + name));
    form_.queryResults().doExecuteQuery();
    form_.commands().doRefresh();
}

void OracleTools::showMessage(const std::string& text) const { context_.userInterface().message(text); }

}  // namespace tarnwick
