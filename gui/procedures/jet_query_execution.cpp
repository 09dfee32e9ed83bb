/*
 * Takes a query definition from its parameter list to a run. ExecJetQuery reads the parameters,
 * sorts their names into inputs and outputs and gives them to a dialog, which is shown only if
 * there is a name to show. RunJetQuery makes a single run: it looks for a table in the way, asks
 * before replacing it and then runs the query through the engine call.
 */
#include "procedures/jet_query_execution.h"

#include "core/catalogues/jet_db.h"
#include "procedures/dlg_exe_jet_proc.h"

#include "dbwindow/form_sub_main.h"

#include "common/framework/engine_call.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/store/ado_helpers.h"

#include "ado/recordset.h"

#include <QPointer>

#include <stdexcept>

namespace tarnwick {

ParameterNameLists JetParameterLists(ado::Recordset& parameters) {
    ParameterNameLists lists;
    // An empty list has no first row, and moveFirst would raise an error.
    if (parameters.recordCount() == 0) return lists;
    for (parameters.moveFirst(); !parameters.eof(); parameters.moveNext()) {
        const std::string name = parameters.fields()["Name"].value().textOrEmpty();
        const std::string direction = parameters.fields()["Direction"].value().textOrEmpty();
        if (direction == "Input" || direction == "InputOutput") lists.inputs.push_back(name);
        // "InputOutput" thus lands in both lists, and an empty direction in the outputs only.
        if (direction != "Input") lists.outputs.push_back(name);
    }
    return lists;
}

JetQueryRun RunJetQuery(ProgramContext& context, QWidget* owner, JetDB& jdb, const std::string& qname) {
    JetQueryRun run;
    // A filled msg means the check itself failed, so the run stops before any question.
    const std::string inTheWay = MadeTableInTheWay(jdb, qname, run.msg);
    if (!run.msg.empty()) return run;
    if (!inTheWay.empty() &&
        context.userInterface().question("The existing table '" + inTheWay +
                                             "' will be deleted before you run the query.\r\nDo you want to continue?",
                                         {}, ui::Buttons::YesNo, ui::Icon::Exclamation) != ui::Answer::Yes)
        return run;
    // The last argument is true only after the user agreed to lose the existing table.
    run.rows = context.engineCall().run(owner, QString::fromStdString("Running " + qname),
                                        [&] { return jdb.RunQuery(qname, run.affected, run.msg, !inTheWay.empty()); });
    // Success is judged by msg alone: a run that gives no rows still counts as ran.
    run.ran = run.msg.empty();
    return run;
}

void ExecJetQuery(ProgramContext& context, FormSubMain& window, const std::string& qname) {
    // Turns null when Qt deletes the dialog, so the handler below can tell whether there is still
    // one to unload.
    QPointer<dlgExeJetProc> dialog;
    try {
        JetDB* jdb = window.Jdb();
        if (!jdb) throw std::runtime_error("The window has no desktop database.");
        std::string msg;
        std::shared_ptr<ado::Recordset> parameters = jdb->GetQueryParameters(qname, msg);
        if (!parameters) {
            context.userInterface().message(msg);
            return;
        }
        const ParameterNameLists lists = JetParameterLists(*parameters);
        // The names are already copied into lists, so the recordset need not stay open while the
        // dialog is up.
        CloseAdoObject(parameters);
        dialog = new dlgExeJetProc(context, &window);  // the window owns it until it is unloaded
        dialog->Jdb = jdb;
        dialog->parent_form = &window;
        dialog->procName = qname;
        dialog->InParNames = lists.inputs;
        dialog->OutParNames = lists.outputs;
        if (lists.inputs.empty() && lists.outputs.empty())
            dialog->ForceExecution();
        else
            dialog->exec();
        Unload(*dialog);
    } catch (const std::exception& error) {
        context.userInterface().message(ErrorDescription(error));
        // A dialog already on its way out must not be unloaded a second time.
        if (dialog && !IsUnloading(*dialog)) Unload(*dialog);
    }
}

}  // namespace tarnwick
