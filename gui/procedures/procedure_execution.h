#pragma once
// Running a stored procedure of a database window's alias (not Oracle, not a desktop
// database): the command of the procedure on the window's connection, its parameters from the
// provider's refresh or from the procedure-parameters schema rowset, and the parameter dialog
// dlgExeProc over it. These are the database window's procedure members; the window keeps
// their two flags (ProcedureFlags).

#include <string>
#include <vector>

namespace ado {
class Command;
class Parameters;
}  // namespace ado

namespace tarnwick {

class FormSubMain;
class ProgramContext;

// A procedure node's text: an owner, a comma and the name; the owner may be missing. The name is
// trimmed of blanks only when an owner stands before it.
struct ProcedureReference {
    std::string owner;
    std::string name;
};
ProcedureReference SplitProcedureReference(const std::string& pname);

// The names of the dialog's rows in the parameters' order: input and input/output parameters
// are inputs; output, input/output and return values are outputs, except a return value on SQL
// Server. A parameter of unknown direction is in neither.
struct ParameterNameLists {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
};
ParameterNameLists ParameterLists(const ado::Parameters& parameters, bool sqlServer);

// The "Execute" of a procedure node: prepares the command and shows the dialog modally; every
// failure is shown in a message box. An empty pname does nothing.
void ExecProc(ProgramContext& context, FormSubMain& window, const std::string& pname);

// The command's parameters: from the schema rowset at once on Sybase; otherwise from the
// provider's refresh, falling back to the schema rowset when the refresh fails or, until a
// refresh on this window has once yielded parameters, when it yields none. The owner, when the
// reference has one, restricts the schema rowset to its schema. False after the fall-back's
// message.
bool PrepareProcedureParameters(ProgramContext& context, FormSubMain& window, ado::Command& cmd,
                                const ProcedureReference& procedure, bool sybase);

// Appends one parameter per row of the procedure-parameters schema rowset of the window's
// connection restricted by catalog, schema and name (an empty text restricts nothing). False
// after a message: "Parameter name is missing", the reason of a PL/SQL record or Boolean row, or
// the failure's description.
bool BuildParamsFromSchema(ProgramContext& context, FormSubMain& window, ado::Command& cmd, const std::string& name,
                           const std::string& catalog, const std::string& schema);

// The provider's refresh of the command's parameters, on the engine thread; false on any error.
bool ParamsRefreshOk(ProgramContext& context, FormSubMain& window, ado::Parameters& pars);

// Whether the window's connection returns several results from one execution: its property
// "Multiple Results" above 0. A failure to read the property answers false for the rest of the
// window's life; a failure to get the connection reaches the caller and is not remembered.
bool SupportMultipleResult(FormSubMain& window);

}  // namespace tarnwick
