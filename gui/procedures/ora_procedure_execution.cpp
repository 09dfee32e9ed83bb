/*
 * Runs an Oracle procedure from its name to the closed dialog. ExecOraProc gets the window's
 * Oracle connection, splits the name, reads the argument rows on the engine call and lets
 * judgeArguments either refuse them or sort them into input and output names. The dialog then gets
 * these names together with the argument recordset and the connection, and is shown modally.
 * Refusals end the call before a dialog exists.
 */
#include "procedures/ora_procedure_execution.h"

#include "core/catalogues/ora_call_building.h"
#include "core/catalogues/ora_dictionary.h"
#include "procedures/dlg_exe_ora_proc.h"

#include "dbwindow/form_sub_main.h"
#include "dbwindow/node_actions.h"

#include "common/framework/engine_call.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include "ado/connection.h"
#include "ado/recordset.h"

#include <QPointer>

#include <optional>

namespace tarnwick {
namespace {

// The rows and texts the dialog is built from, or the reason the list is refused.
struct ArgumentLists {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    std::string kind;
    std::optional<std::string> refusal;
};

std::string textOf(ado::Recordset& rows, const char* field) { return rows.fields()[field].value().textOrEmpty(); }

// Goes through the rows twice: first to refuse lists that cannot be called and to settle the kind
// from all the types together, then to name the dialog's rows. The recordset is left at its end,
// and the caller passes on that same recordset.
ArgumentLists judgeArguments(ado::Recordset& rows) {
    ArgumentLists lists;
    std::vector<std::string> types;
    const bool any = rows.recordCount() > 0;
    // Moving to the first row of an empty recordset raises an error; without rows both loops end
    // at once.
    if (any) rows.moveFirst();
    for (; !rows.eof(); rows.moveNext()) {
        const std::string type = textOf(rows, "DATA_TYPE");
        if (IsRecordsetType(type) && textOf(rows, "IN_OUT") == "IN") {
            lists.refusal = "Input parameter of recordset type is not supported";
            return lists;
        }
        types.push_back(type);
    }
    std::string message;
    lists.kind = CheckRecordsetParams(types, message);
    if (!message.empty()) {
        lists.refusal = message;
        return lists;
    }
    // recordset arguments get no row: their data come back as the result
    if (any) rows.moveFirst();
    for (; !rows.eof(); rows.moveNext()) {
        const std::string type = textOf(rows, "DATA_TYPE");
        if (type == kRefCursor || type == kPlsqlTable) continue;
        const automation::Variant name = rows.fields()["ARGUMENT_NAME"].value();
        // The data dictionary gives a function's return value no argument name, so a Null name
        // becomes "RetVal".
        const std::string row = name.isNull() ? std::string("RetVal") : name.textOrEmpty();
        const std::string inOut = textOf(rows, "IN_OUT");
        if (inOut == "IN" || inOut == "IN/OUT") lists.inputs.push_back(row);
        // An "IN/OUT" argument stands in both lists, since it is entered and also read back.
        // "RetVal" is an output whatever its direction says.
        if (inOut == "OUT" || inOut == "IN/OUT" || row == "RetVal") lists.outputs.push_back(row);
    }
    return lists;
}

std::string noProviderMessage(const FormSubMain& window) {
    return window.OraConFailure().empty() ? std::string(kNoOracleProvider)
                                          : std::string(kNoOracleProvider) + "\r\n" + window.OraConFailure();
}

}  // namespace

void ExecOraProc(ProgramContext& context, FormSubMain& window, const std::string& pname) {
    if (pname.empty()) return;
    // A connection that was tried and not had is not tried again here; the user sees the reason
    // kept by the window, if there is one.
    if (!window.OraCon() && window.OraConTried()) {
        context.userInterface().message(noProviderMessage(window));
        return;
    }
    QPointer<dlgExeOraProc> dialog;
    std::shared_ptr<ado::Recordset> arguments;
    try {
        window.OpenOraOleDbConnection();
        const std::shared_ptr<ado::Connection> con = window.OraCon();
        if (!con) {
            context.userInterface().message(noProviderMessage(window));
            return;
        }
        const auto comma = pname.find(',');
        if (comma == std::string::npos) {
            context.userInterface().message("Cannot find schema");
            return;
        }
        // Cut at the first comma, with nothing trimmed: "HR,PKG.RAISE" gives owner "HR" and name
        // "PKG.RAISE", the package staying in the name.
        const std::string owner = pname.substr(0, comma);
        const std::string name = pname.substr(comma + 1);
        const std::string overload = window.OverloadNo();
        // The lambda borrows the locals by reference, which holds because run returns its result
        // before they go out of scope.
        arguments = context.engineCall().run(&window, "Reading the arguments",
                                             [&] { return GetArgumentList(*con, owner, name, overload); });
        const ArgumentLists lists = judgeArguments(*arguments);
        if (lists.refusal) {
            context.userInterface().message(*lists.refusal);
            return;
        }
        dialog = new dlgExeOraProc(context, &window);  // the window owns it until it is unloaded
        dialog->InParNames = lists.inputs;
        dialog->OutParNames = lists.outputs;
        dialog->parent_form = &window;
        dialog->procName = name;
        dialog->proctyp = lists.kind;
        dialog->parrst = arguments;
        dialog->OraCon = con;
        dialog->exec();
        // The dialog lets go of the recordset and the connection before it is unloaded, so it does
        // not keep them alive if its deletion comes later.
        dialog->parrst.reset();
        dialog->OraCon.reset();
        Unload(*dialog);
    } catch (const std::exception& error) {
        context.userInterface().message(ErrorDescription(error));
        // The pointer is null when the failure came before the dialog was made, or once Qt has
        // deleted it.
        if (dialog && !IsUnloading(*dialog)) Unload(*dialog);
    }
}

}  // namespace tarnwick
