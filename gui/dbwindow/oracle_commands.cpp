// The menu entry that an Oracle window shows as "Run Script File" and a SQL Server or Sybase
// window as "Change Database".

#include "dbwindow/form_sub_main.h"

#include "dbwindow/dlg_change_db.h"
#include "dbwindow/dlg_run_ora_script.h"
#include "dbwindow/oracle_tools.h"

#include "common/framework/command_dialog.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include "zelk/db_alias.h"

#include <QAction>
#include <QPlainTextEdit>

namespace tarnwick {

void FormSubMain::mnuSQLPlus_Click() {
    const QString caption = findChild<QAction*>("mnuSQLPlus")->text();
    if (caption == "Run Script File")
        doRunScriptFile();
    else if (caption == "Change Database")
        doChangeDatabase();
}

void FormSubMain::doRunScriptFile() {
    if (FindSqlPlus().empty()) {
        showMessage("Sorry, cannot find SQLPlus");
        return;
    }
    try {
        const std::string server = GetDsnServerName(dbAlias_->DSN());
        CommandDialog<DlgRunOraScript> dialog(context_, this);
        dialog->Init(dbAlias_->uid(), zelk::ConnectionPassword(*dbAlias_), server);
        dialog->exec();
    } catch (const std::exception& error) {
        showMessage(ErrorDescription(error));
    }
}

void FormSubMain::doChangeDatabase() {
    std::string name;
    {
        CommandDialog<DlgChangeDB> dialog(context_, this);
        dialog->setDatabases(SqlServerCatalogs_);
        dialog->exec();
        name = dialog->DatabaseName;
    }
    if (name.empty() || name == DefaultDbName_) return;
    txtQuery_->setPlainText(QString::fromStdString("use " + name));
    doExecuteQuery();
    doRefresh();
}

}  // namespace tarnwick
