#pragma once
// Running an Oracle stored procedure or function of a database window: its argument list from
// the data dictionary through the window's Oracle connection, the refusal of lists the program
// cannot call, and the parameter dialog dlgExeOraProc over the list.

#include <string>

namespace tarnwick {

class FormSubMain;
class ProgramContext;

// The "Execute" of an Oracle procedure node. pname is the owner, a comma and the procedure name
// (package, dot and name for a packaged one), neither part trimmed; an empty pname does
// nothing. Refusals and failures are shown in a message box.
void ExecOraProc(ProgramContext& context, FormSubMain& window, const std::string& pname);

}  // namespace tarnwick
