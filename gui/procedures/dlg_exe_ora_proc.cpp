#include "procedures/dlg_exe_ora_proc.h"

#include "dbwindow/form_sub_main.h"

#include "ado/connection.h"
#include "ado/recordset.h"

namespace tarnwick {

dlgExeOraProc::dlgExeOraProc(ProgramContext& context, QWidget* parent)
    : ProcedureParameterForm(context, parent, kExeOraProcDesign) {}

dlgExeOraProc::~dlgExeOraProc() = default;

}  // namespace tarnwick
