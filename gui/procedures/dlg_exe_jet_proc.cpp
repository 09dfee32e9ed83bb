/*
 * Runs one query of a desktop database through the borrowed JetDB and spreads its outcome over the
 * dialog and the database window. Execute sends the input texts, runs the query, then fills the
 * output rows and last hands over any recordset. Each step needs the one before, and a message
 * from the input or run step ends the sequence.
 */
#include "procedures/dlg_exe_jet_proc.h"

#include "core/catalogues/jet_db.h"
#include "procedures/jet_query_execution.h"
#include "procedures/procedure_results.h"

#include "dbwindow/form_sub_main.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"
#include "common/store/ado_helpers.h"

#include "ado/recordset.h"
#include "automation/collection.h"

#include <QLabel>
#include <QLineEdit>

namespace tarnwick {

dlgExeJetProc::dlgExeJetProc(ProgramContext& context, QWidget* parent)
    : ProcedureParameterForm(context, parent, kExeJetProcDesign) {}

dlgExeJetProc::~dlgExeJetProc() = default;

// Jdb is borrowed, so it is cleared and not deleted. With it null, a later Execute returns at its
// first line.
void dlgExeJetProc::dropReferences() {
    Jdb = nullptr;
    ProcedureParameterForm::dropReferences();
}

void dlgExeJetProc::OKButton_Click() {
    if (!Jdb || !parent_form) return;
    forgetLastRun();
    std::shared_ptr<ado::Recordset> rows;
    try {
        if (!sendInputValues()) return;
        // a hidden dialog (a query without parameters) lends the window to the progress window
        QWidget* owner = isVisible() ? static_cast<QWidget*>(this) : parent_form.data();
        JetQueryRun run = RunJetQuery(context(), owner, *Jdb, procName);
        rows = std::move(run.rows);
        if (!run.msg.empty()) {
            context().userInterface().message(run.msg);
            return;
        }
        if (!run.ran) return;
        if (!OutParNames.empty()) showOutputValues();
        if (rows) showRows(std::move(rows));
    } catch (const std::exception& error) {
        // Still holds the recordset when an error comes between the run and showRows(), for
        // instance while the output values are read; nobody else would close it then.
        CloseAdoObject(rows);
        context().userInterface().message(ErrorDescription(error));
    }
}

// The input rows' texts go as they are: an empty box hands an empty text, and the database
// engine converts each to its parameter's type.
bool dlgExeJetProc::sendInputValues() {
    if (InParNames.empty()) return true;
    automation::Collection names;
    automation::Collection values;
    for (const auto& [name, text] : inputValues()) {
        names.add(automation::Variant(name));
        values.add(automation::Variant(text));
    }
    std::string msg;
    // Success takes both a true result and an empty message; a true result with a message still
    // stops the run.
    if (Jdb->SetQueryInputParam(procName, names, values, msg) && msg.empty()) return true;
    context().userInterface().message(msg);
    return false;
}

void dlgExeJetProc::showOutputValues() {
    std::shared_ptr<automation::Collection> names;
    std::shared_ptr<automation::Collection> values;
    std::string msg;
    if (!Jdb->GetQueryOutputParam(procName, names, values, msg) || !msg.empty()) {
        context().userInterface().message(msg);
        return;
    }
    if (!names || !values) return;
    // Collections count from 1, the output rows from 0. The shorter collection sets the end, so a
    // name without a value is passed over.
    for (std::size_t i = 1; i <= names->count() && i <= values->count(); ++i) {
        const std::string name = names->item(i).textOrEmpty();
        for (std::size_t row = 0; row < OutParNames.size(); ++row) {
            if (OutLabel(row).text().toStdString() != name) continue;
            OutText(row).setText(QString::fromStdString(QueryOutputValueText(values->item(i))));
            OutText(row).home(false);
        }
    }
}

void dlgExeJetProc::showRows(std::shared_ptr<ado::Recordset> rows) {
    Notes().show();
    // Read before the window receives the recordset, so that the count does not depend on what the
    // window does with it.
    const std::int64_t count = rows->recordCount();
    parent_form->ShowRecordset(automation::Variant(rows));
    noteResultsShown();
    parent_form->StatusPanel("ResCount").setText(QString::fromStdString(procName));
    parent_form->StatusPanel("RowCount").setText(QString("Record Count: %1").arg(count));
}

}  // namespace tarnwick
