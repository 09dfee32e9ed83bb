#pragma once
// dlgExeOraProc: the parameter dialog of an Oracle procedure, run through the database window's
// second connection to Oracle with the procedure's argument rows from the data dictionary.

#include "procedures/procedure_parameter_form.h"
#include "procedures/stopwatch.h"

#include <memory>
#include <string>

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace tarnwick {

class dlgExeOraProc : public ProcedureParameterForm {
public:
    dlgExeOraProc(ProgramContext& context, QWidget* parent);
    ~dlgExeOraProc() override;

    // the procedure's argument rows
    std::shared_ptr<ado::Recordset> parrst;
    // the database window's connection to Oracle
    std::shared_ptr<ado::Connection> OraCon;
    // the kind of result set the procedure has
    std::string proctyp;

protected:
    // Running the procedure comes with the Oracle procedure tools.
    void OKButton_Click() override {}
    dt& stopwatch() { return stopwatch_; }

private:
    dt stopwatch_;
};

}  // namespace tarnwick
