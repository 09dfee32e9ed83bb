#pragma once
// dlgExeJetProc: the parameter dialog of a query definition of a desktop database, run through
// the database window's JetDB. Execute hands the input rows' texts, untrimmed, to the query,
// runs it on the engine thread (the progress window offers Cancel), writes the output values
// into the output rows and the rows it returns into the database window. The JetDB's messages
// are shown as they come.

#include "procedures/procedure_parameter_form.h"

#include <memory>

namespace ado {
class Recordset;
}

namespace tarnwick {

class JetDB;

class dlgExeJetProc : public ProcedureParameterForm {
public:
    dlgExeJetProc(ProgramContext& context, QWidget* parent);
    ~dlgExeJetProc() override;

    // the database window's desktop database, lent for the dialog's life
    JetDB* Jdb = nullptr;

    // Execute, on a dialog that is never shown.
    void ForceExecution() { OKButton_Click(); }

protected:
    void OKButton_Click() override;
    void dropReferences() override;

private:
    bool sendInputValues();
    void showOutputValues();
    void showRows(std::shared_ptr<ado::Recordset> rows);
};

}  // namespace tarnwick
