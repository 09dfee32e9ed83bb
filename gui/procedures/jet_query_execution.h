#pragma once
// Running a query definition of a desktop database from its database window: the dialog's rows
// from the query's parameter list and the dialog dlgExeJetProc over it; a query without
// parameters runs at once, without showing the dialog.

#include "procedures/procedure_execution.h"

#include <cstdint>
#include <memory>
#include <string>

class QWidget;

namespace ado {
class Recordset;
}

namespace tarnwick {

class FormSubMain;
class JetDB;
class ProgramContext;

// The dialog's rows by the Direction words of a parameter list (JetDB::GetQueryParameters), in
// its order: "Input" and "InputOutput" are inputs; every word but "Input" (also an empty one)
// is an output. The list is read from its first row.
ParameterNameLists JetParameterLists(ado::Recordset& parameters);

// "Execute" of a query node, and "DataV" of a query with parameters. Every failure is shown in
// a message box; no dialog stays open.
void ExecJetQuery(ProgramContext& context, FormSubMain& window, const std::string& qname);

// One run of a query definition with the values set on its parameters (JetDB::RunQuery), on the
// engine thread; owner holds the progress window. A make-table query whose table the file holds
// already asks first whether that table may be replaced, as the desktop database does: No
// leaves the table and runs nothing (ran false, msg empty).
struct JetQueryRun {
    std::shared_ptr<ado::Recordset> rows;
    std::int64_t affected = 0;
    std::string msg;
    bool ran = false;
};
JetQueryRun RunJetQuery(ProgramContext& context, QWidget* owner, JetDB& jdb, const std::string& qname);

}  // namespace tarnwick
