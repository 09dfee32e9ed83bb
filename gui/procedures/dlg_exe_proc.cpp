#include "procedures/dlg_exe_proc.h"

#include "procedures/procedure_execution.h"
#include "procedures/procedure_results.h"

#include "dbwindow/form_sub_main.h"

#include "common/framework/engine_call.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include "ado/command.h"
#include "ado/recordset.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarnwick {
namespace {

// Whether a result list holds a row set (the others are records-affected texts).
bool holdsRows(const automation::Collection& results) {
    for (std::size_t i = 1; i <= results.count(); ++i)
        if (!results.item(i).isString()) return true;
    return false;
}

}  // namespace

dlgExeProc::dlgExeProc(ProgramContext& context, QWidget* parent)
    : ProcedureParameterForm(context, parent, kExeProcDesign) {
    connect(CmdNextButton(), &QPushButton::clicked, this, [this] { CmdNext_Click(); });
}

dlgExeProc::~dlgExeProc() = default;

void dlgExeProc::dropReferences() {
    cmd.reset();
    ProcedureParameterForm::dropReferences();
}

void dlgExeProc::OKButton_Click() {
    if (!cmd || !parent_form) return;
    forgetLastRun();
    try {
        sendInputValues();
        const bool multiple = SupportMultipleResult(*parent_form);
        ado::Command& command = *cmd;
        ProcedureRun run = context().engineCall().run(this, QString::fromStdString("Running " + procName), [&] {
            // the window's connection as the alias hands it out now: the dialog may have stood
            // open while the server restarted
            command.setActiveConnection(parent_form->con());
            return RunProcedure(command, multiple, stopwatch_);
        });
        parent_form->ShowDT(run.time);
        showOutputValues();
        if (run.gaveRecordset) showResults(run);
    } catch (const std::exception& error) {
        context().userInterface().message(ErrorDescription(error));
    }
}

// Each input row's text goes to the parameter named by its label, as text: the provider turns
// it into the parameter's type, and an empty box sends an empty text.
void dlgExeProc::sendInputValues() {
    for (const auto& [name, text] : inputValues()) cmd->parameters()[name].setValue(automation::Variant(text));
}

void dlgExeProc::showOutputValues() {
    for (const auto& parameter : cmd->parameters()) {
        if (parameter->direction() == ado::adParamUnknown || parameter->direction() == ado::adParamInput) continue;
        if (QLineEdit* row = outputRowOf(parameter->name())) {
            row->setText(QString::fromStdString(OutputValueText(parameter->value())));
            row->home(false);
        }
    }
}

void dlgExeProc::showResults(ProcedureRun& run) {
    if (run.results) {
        if (run.results->count() == 0) return;
        const bool several = run.results->count() > 1;
        parent_form->ShowMultipleResults(run.results, procName);
        noteResultsShown();
        // A function's value comes back in its output row, and the window gets only the count
        // of the call ("0 records affected."): the box points at the rows then.
        const bool valuesOnlyHere = !OutParNames.empty() && !holdsRows(*run.results);
        Notes().setText(valuesOnlyHere ? kNotesOutputValues : several ? kNotesMultipleResults : kNotesOneResult);
        Notes().home(false);  // a text wider than the box shows its beginning
        if (several) CmdNext().show();
        Notes().show();
        return;
    }
    if (!run.rows) return;
    Notes().show();
    parent_form->ShowRecordset(automation::Variant(run.rows));
    noteResultsShown();
    parent_form->StatusPanel("ResCount").setText(QString::fromStdString(procName));
    parent_form->StatusPanel("RowCount").setText(QString("Record Count: %1").arg(run.recordCount));
}

void dlgExeProc::CmdNext_Click() {
    if (parent_form) parent_form->doNextResult();
}

}  // namespace tarnwick
