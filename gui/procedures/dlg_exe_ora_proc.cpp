/*
 * Runs an Oracle procedure with the typed values and shows its rows, time and output values. The
 * kind in proctyp chooses between a stored-procedure command and a call text, and both go through
 * runCommand(). The command lives for one Execute only, so the output values are read from it
 * before OKButton_Click() ends. The argument rows and the connection stay for the next Execute
 * until dropReferences() lets them go.
 */
#include "procedures/dlg_exe_ora_proc.h"

#include "core/catalogues/ora_call_building.h"
#include "procedures/procedure_results.h"

#include "dbwindow/form_sub_main.h"

#include "common/framework/engine_call.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"

#include <QLabel>
#include <QLineEdit>

namespace tarnwick {

dlgExeOraProc::dlgExeOraProc(ProgramContext& context, QWidget* parent)
    : ProcedureParameterForm(context, parent, kExeOraProcDesign) {}

dlgExeOraProc::~dlgExeOraProc() = default;

void dlgExeOraProc::dropReferences() {
    parrst.reset();
    OraCon.reset();
    ProcedureParameterForm::dropReferences();
}

void dlgExeOraProc::OKButton_Click() {
    if (!parrst || !OraCon || !parent_form) return;
    forgetLastRun();
    try {
        OraInputValues values;
        for (const auto& [name, text] : inputValues()) values.set(name, text);
        auto command = ado::Command::create();
        command->setActiveConnection(OraCon);
        bool hasOutput = false;
        // Every kind other than PL/SQL TABLE comes here, also a procedure without a result set;
        // hasResultSet then stays false and the measured run time is shown as it is.
        if (proctyp != kPlsqlTable) {
            command->setCommandText(procName);
            command->setCommandType(ado::adCmdStoredProc);
            bool hasResultSet = false;
            AddProcParameters(*command, *parrst, hasResultSet, hasOutput, values);
            ProcedureRun run = runCommand(*command);
            // with a result set the time includes showing it
            if (hasResultSet) showRows(run);
            parent_form->ShowDT(hasResultSet ? stopwatch_.TStop() : run.time);
        } else {
            std::vector<std::size_t> positions;
            // The text must be built before the parameters are added, because AddCallParameters()
            // takes the positions list that is handed over empty here.
            command->setCommandText(BuildCallWithResultset(procName, *parrst, positions));
            command->setCommandType(ado::adCmdText);
            AddCallParameters(*command, *parrst, hasOutput, values, positions);
            ProcedureRun run = runCommand(*command);
            parent_form->ShowDT(run.time);
            showRows(run);
        }
        if (hasOutput) setOutParameter(*command);
    } catch (const std::exception& error) {
        context().userInterface().message(ErrorDescription(error));
    }
}

// The lambda refers to the caller's command and to stopwatch_, so both must outlive the call;
// run() comes back with the finished result. The false asks for a single result, where dlgExeProc
// passes its choice of multiple results.
ProcedureRun dlgExeOraProc::runCommand(ado::Command& command) {
    return context().engineCall().run(this, QString::fromStdString("Running " + procName),
                                      [&] { return RunProcedure(command, false, stopwatch_); });
}

void dlgExeOraProc::showRows(ProcedureRun& run) {
    Notes().show();
    // The notes box appears even when no recordset came back; the grid and status panels then stay
    // untouched.
    if (!run.rows) return;
    parent_form->ShowRecordset(automation::Variant(run.rows));
    noteResultsShown();
    parent_form->StatusPanel("ResCount").setText(QString::fromStdString(procName));
    parent_form->StatusPanel("RowCount").setText(QString("Record Count: %1").arg(run.recordCount));
}

void dlgExeOraProc::setOutParameter(ado::Command& command) {
    for (const auto& parameter : command.parameters()) {
        const ado::ParameterDirection direction = parameter->direction();
        if (direction != ado::adParamOutput && direction != ado::adParamInputOutput &&
            direction != ado::adParamReturnValue)
            continue;
        // A return value is matched to the row labelled RetVal whatever the parameter is called;
        // the others are matched by their own names, and a name without a row is passed over.
        const QString row = QString::fromStdString(direction == ado::adParamReturnValue ? "RetVal" : parameter->name());
        const QString text = QString::fromStdString(OutputValueText(parameter->value()));
        for (std::size_t i = 0; i < OutParNames.size(); ++i) {
            if (OutLabel(i).text() != row) continue;
            OutText(i).setText(text);
            OutText(i).home(false);
        }
    }
}

}  // namespace tarnwick
