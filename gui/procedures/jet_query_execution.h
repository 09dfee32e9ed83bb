#pragma once
// Running a query definition of a desktop database from its database window: the dialog's rows
// from the query's parameter list and the dialog dlgExeJetProc over it; a query without
// parameters runs at once, without showing the dialog.

#include "procedures/procedure_execution.h"

#include <string>

namespace ado {
class Recordset;
}

namespace tarnwick {

class FormSubMain;
class ProgramContext;

// The dialog's rows by the Direction words of a parameter list (JetDB::GetQueryParameters), in
// its order: "Input" and "InputOutput" are inputs; every word but "Input" (also an empty one)
// is an output. The list is read from its first row.
ParameterNameLists JetParameterLists(ado::Recordset& parameters);

// "Execute" of a query node, and "DataV" of a query with parameters. Every failure is shown in
// a message box; no dialog stays open.
void ExecJetQuery(ProgramContext& context, FormSubMain& window, const std::string& qname);

}  // namespace tarnwick
