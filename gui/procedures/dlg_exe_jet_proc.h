#pragma once
// dlgExeJetProc: the parameter dialog of a query definition of a desktop database, run through
// the database window's JetDB.

#include "procedures/procedure_parameter_form.h"

namespace tarnwick {

class JetDB;

class dlgExeJetProc : public ProcedureParameterForm {
public:
    dlgExeJetProc(ProgramContext& context, QWidget* parent);
    ~dlgExeJetProc() override;

    // the database window's desktop database, lent for the dialog's life
    JetDB* Jdb = nullptr;

protected:
    // Running the query comes with the desktop-database query tools.
    void OKButton_Click() override {}
    void dropReferences() override;
};

}  // namespace tarnwick
