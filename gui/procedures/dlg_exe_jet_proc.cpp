#include "procedures/dlg_exe_jet_proc.h"

#include "dbwindow/form_sub_main.h"

namespace tarnwick {

dlgExeJetProc::dlgExeJetProc(ProgramContext& context, QWidget* parent)
    : ProcedureParameterForm(context, parent, kExeJetProcDesign) {}

dlgExeJetProc::~dlgExeJetProc() = default;

void dlgExeJetProc::dropReferences() {
    Jdb = nullptr;
    ProcedureParameterForm::dropReferences();
}

}  // namespace tarnwick
