#pragma once
// dlgExeProc: the parameter dialog of a stored procedure reached through the alias's own
// connection. Execute sends the input rows' texts as the command's parameter values, runs the
// command once on the engine thread (the progress window offers Cancel), shows the output
// values and hands the results and the time to the database window; "Next Result" shows the
// window's next result.

#include "common/helpers/stopwatch.h"
#include "procedures/procedure_parameter_form.h"

#include <memory>

namespace ado {
class Command;
}

namespace tarnwick {

struct ProcedureRun;

class dlgExeProc : public ProcedureParameterForm {
public:
    dlgExeProc(ProgramContext& context, QWidget* parent);
    ~dlgExeProc() override;

    // the prepared command with its parameters
    std::shared_ptr<ado::Command> cmd;

    QPushButton& CmdNext() const { return *CmdNextButton(); }

protected:
    void OKButton_Click() override;
    void dropReferences() override;

private:
    void CmdNext_Click();
    void sendInputValues();
    void showOutputValues();
    void showResults(ProcedureRun& run);

    dt stopwatch_;
};

}  // namespace tarnwick
