// The entry points of the program's later parts (job editors and tasks, the copy-database
// wizard, the blob tools, the database windows), filled here as each part joins the program.
// The commands of an empty entry stay disabled.

#include "app/program.h"

#include "copydb/copy_wizard.h"

#include "dbwindow/form_sub_main.h"

#include "jobs/job_entries.h"

#include "procedures/dlg_jet_query.h"
#include "procedures/jet_query_execution.h"
#include "procedures/ora_procedure_execution.h"
#include "procedures/procedure_execution.h"

#include "main/mdi_form1.h"

#include "records/blob_commands.h"
#include "records/record_editor_entry.h"

namespace tarnwick {

ProgramEntries LaterParts() {
    ProgramEntries entries;
    FillJobEntries(entries);
    FillCopyDbEntries(entries);
    entries.EditCopyDbJob = EditCopyDbJob;
    // the frame owns the window: it is a child window of the frame's working area
    entries.newDatabaseWindow = [](ProgramContext& context, MDIForm1& frame) -> DatabaseWindow* {
        return new FormSubMain(context, &frame);
    };
    entries.ExecProc = ExecProc;
    entries.ExecOraProc = ExecOraProc;
    entries.ExecJetQuery = ExecJetQuery;
    entries.DlgJetQuery = ShowJetQueryObjects;
    entries.ShowRecordEditor = ShowRecordEditor;
    entries.ShowRecordBrowser = ShowRecordBrowser;
    entries.doSaveBlobToFile = doSaveBlobToFile;
    entries.doLoadBlobFromFile = doLoadBlobFromFile;
    entries.ShowBlobViewer = ShowBlobViewer;
    return entries;
}

}  // namespace tarnwick
