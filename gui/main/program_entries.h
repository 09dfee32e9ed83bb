#pragma once
// The entry points of the program's later parts that the main window's menus and toolbar call:
// the job editors, the task manager and the task runner, the copy-database wizard, the blob
// tools, and the factory of the database windows. Those parts live in libraries above the main
// window's; the program fills this table with what it holds. A menu item or toolbar button
// whose entry is empty stays disabled and says why in its tool tip.

#include "main/database_window.h"

#include "automation/collection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tarnwick {

class DataGrid;
class JetDB;
class DlgFilter;
class DlgNewTable;
class FormMain;
class FormSubMain;
class MDIForm1;
class ProgramContext;
class ResultCells;

struct ProgramEntries {
    // --- jobs, tasks and batch
    // A new job editor for the job-type word at that index of the job-type names.
    std::function<void(ProgramContext&, std::int16_t index)> DoDataService;
    std::function<void(ProgramContext&, const std::string& jobName, const std::string& jobType)> OpenDataTransJob;
    std::function<void(ProgramContext&, const std::string& jobName)> OpenValidationJob;
    std::function<void(ProgramContext&, const std::string& jobName)> OpenBatchJob;
    std::function<void(ProgramContext&)> OpenTaskManagement;
    std::function<void(ProgramContext&)> doDeleteJob;
    std::function<void(ProgramContext&)> doEditJob;
    std::function<void(ProgramContext&)> doEditCopyDbJob;
    std::function<void(ProgramContext&)> doSubmitJob;
    // The Job menu's hidden items over JOB_ORDER and JOB_RESULT.
    std::function<void(ProgramContext&)> doDeleteTask;
    std::function<void(ProgramContext&)> doEditTask;
    std::function<void(ProgramContext&)> doViewTaskResult;
    std::function<void(ProgramContext&)> doDeleteTaskResult;
    // The due tasks of the logged-on user, run under the main window's busy flag and clock.
    std::function<void(ProgramContext&, FormMain& main)> RunDueTasks;
    // The key-check windows: uniqueness, and foreign keys against primary keys.
    std::function<void(ProgramContext&)> ShowCheckKey;
    std::function<void(ProgramContext&)> ShowCheckMapping;

    // The column editor bound to the Create Table dialog's query box: shown (true) or hidden.
    std::function<void(ProgramContext&, DlgNewTable&, bool shown)> DlgColEdit2;
    // The expression editor bound to a result's filter dialog: shown modally (true) or hidden.
    std::function<void(ProgramContext&, DlgFilter&, bool shown)> dlgExprEditor;

    // --- copy-database wizard
    std::function<void(ProgramContext&)> doNewCopyDbJob;

    // --- blob tools
    std::function<void(ProgramContext&)> doSaveBlobToFile;
    std::function<void(ProgramContext&)> doLoadBlobFromFile;
    std::function<void(ProgramContext&)> ShowBlobViewer;

    // --- record tools on a result grid: the record editor (Zi RaDuviza) on the result's single
    // table, shown modally when it could bind; the record browser, which reads the result's blob
    // files and whole long texts through the window's result cells
    std::function<void(ProgramContext&, DataGrid& grid, std::shared_ptr<automation::Collection> keyFields,
                       const std::string& query, const std::string& alias, const std::string& table)>
        ShowRecordEditor;
    std::function<void(ProgramContext&, DataGrid& grid, std::shared_ptr<automation::Collection> keyFields,
                       const ResultCells& cells)>
        ShowRecordBrowser;

    // --- database windows: a new, unloaded window in the frame, owned by the frame
    std::function<DatabaseWindow*(ProgramContext&, MDIForm1& frame)> newDatabaseWindow;
    // The Access query objects of a database window's desktop database, modal over its owner.
    std::function<void(ProgramContext&, QWidget& owner, JetDB& jdb)> DlgJetQuery;

    // --- stored procedures and query definitions of a database window, run through their
    // parameter dialogs: a procedure node's text (owner, comma, name), an Oracle procedure's,
    // and a desktop database's query name
    std::function<void(ProgramContext&, FormSubMain& window, const std::string& procedure)> ExecProc;
    std::function<void(ProgramContext&, FormSubMain& window, const std::string& procedure)> ExecOraProc;
    std::function<void(ProgramContext&, FormSubMain& window, const std::string& query)> ExecJetQuery;

    // Whether the entry of that name is filled; false for a name the table does not have.
    bool has(std::string_view name) const;
    // Why the commands of an empty entry are not available; "" for a filled one.
    std::string missingReason(std::string_view name) const;
};

}  // namespace tarnwick
