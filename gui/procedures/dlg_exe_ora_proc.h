#pragma once
// dlgExeOraProc: the parameter dialog of an Oracle procedure, run through the database window's
// second connection to Oracle with the procedure's argument rows from the data dictionary.
// Each Execute builds a new command: a stored-procedure call whose trailing recordset argument
// comes back as the result, or, for PL/SQL TABLE results, a call text with one resultset item
// per run of such arguments. The result goes to the window's grid, the time to its status bar
// and the output values into the output rows; a failure is shown and the dialog stays open with
// its inputs.

#include "common/helpers/stopwatch.h"
#include "procedures/procedure_parameter_form.h"

#include <memory>
#include <string>

namespace ado {
class Command;
class Connection;
class Recordset;
}  // namespace ado

namespace tarnwick {

struct ProcedureRun;

class dlgExeOraProc : public ProcedureParameterForm {
public:
    dlgExeOraProc(ProgramContext& context, QWidget* parent);
    ~dlgExeOraProc() override;

    // the procedure's argument rows
    std::shared_ptr<ado::Recordset> parrst;
    // the database window's connection to Oracle
    std::shared_ptr<ado::Connection> OraCon;
    // the kind of result set the procedure has: "NO RECORDSET", "REF CURSOR" or "PL/SQL TABLE"
    std::string proctyp;

    // The output values of the executed command in the output rows of their names ("RetVal"
    // for the return value), "NULL" for a null value.
    void setOutParameter(ado::Command& command);

protected:
    void OKButton_Click() override;
    void dropReferences() override;

private:
    ProcedureRun runCommand(ado::Command& command);
    void showRows(ProcedureRun& run);

    dt stopwatch_;
};

}  // namespace tarnwick
