#include "procedures/procedure_execution.h"

#include "procedures/dlg_exe_proc.h"

#include "dbwindow/form_sub_main.h"

#include "common/framework/engine_call.h"
#include "common/framework/form_conventions.h"
#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/schema.h"
#include "automation/vb_text.h"
#include "sqltext/identifiers.h"

#include <QPointer>

#include <memory>
#include <stdexcept>

namespace tarnwick {
namespace {

// The phrase of a PL/SQL record parameter by its OLE DB parameter type.
std::string recordSetPhrase(std::int32_t parameterType) {
    switch (parameterType) {
    case ado::DBPARAMTYPE_INPUT: return " uses input record set";
    case ado::DBPARAMTYPE_INPUTOUTPUT: return " uses input/output record set";
    case ado::DBPARAMTYPE_RETURNVALUE: return " returns record set";
    case ado::DBPARAMTYPE_OUTPUT: return " uses output record set";
    default: return {};
    }
}

ado::ParameterDirection directionOf(std::int32_t parameterType) {
    switch (parameterType) {
    case ado::DBPARAMTYPE_INPUT: return ado::adParamInput;
    case ado::DBPARAMTYPE_INPUTOUTPUT: return ado::adParamInputOutput;
    case ado::DBPARAMTYPE_OUTPUT: return ado::adParamOutput;
    case ado::DBPARAMTYPE_RETURNVALUE: return ado::adParamReturnValue;
    default: return ado::adParamUnknown;
    }
}

automation::Variant restriction(const std::string& text) {
    return text.empty() ? automation::Variant() : automation::Variant(text);
}

// The parameter of one row of the procedure-parameters rowset; the reason text that a failure
// of this row would show is left in reason.
std::shared_ptr<ado::Parameter> parameterOfRow(ado::Command& cmd, ado::Fields& fields, const std::string& name,
                                               std::string& reason) {
    const automation::Variant typeName = fields["TYPE_NAME"].value();
    const automation::Variant parameterType = fields["PARAMETER_TYPE"].value();
    if (typeName.textOrEmpty() == "PL/SQL RECORD")
        reason = name + recordSetPhrase(parameterType.isNull() ? 0 : parameterType.toInt32());
    else if (typeName.textOrEmpty() == "PL/SQL BOOLEAN")
        reason = name + " uses ORACLE BOOLEAN";
    const automation::Variant size = fields["CHARACTER_MAXIMUM_LENGTH"].value();
    // a row without a type or a direction cannot make a parameter: toInt32 raises on Null
    return cmd.createParameter(fields["PARAMETER_NAME"].value().textOrEmpty(),
                               static_cast<ado::DataType>(fields["DATA_TYPE"].value().toInt32()),
                               directionOf(parameterType.toInt32()),
                               size.isNull() ? 0 : static_cast<std::int32_t>(size.toInt64()));
}

// A part of a procedure's reference as one exact name in double quotes: the tree gives a name
// quoted already when it needs quotes, and as the catalogue spells it otherwise.
std::string exactName(const std::string& part) {
    return sqltext::unquoteName(part) != part ? part : sqltext::quoteName(part);
}

// A driver may leave a function's value and its unnamed arguments without a name (psqlODBC
// does): each is named by what it is, so that its row in the dialog has a label to read and to
// find it by.
void nameNamelessParameters(ado::Parameters& parameters) {
    int place = 0;
    for (const auto& parameter : parameters) {
        const bool value = parameter->direction() == ado::adParamReturnValue;
        if (!value) ++place;
        if (parameter->name().empty()) parameter->setName(value ? "RETURN_VALUE" : "$" + std::to_string(place));
    }
}

}  // namespace

ProcedureReference SplitProcedureReference(const std::string& pname) {
    const auto comma = pname.find(',');
    if (comma == std::string::npos) return {{}, pname};
    return {automation::Trim(pname.substr(0, comma)), automation::Trim(pname.substr(comma + 1))};
}

ParameterNameLists ParameterLists(const ado::Parameters& parameters, bool sqlServer) {
    ParameterNameLists lists;
    for (const auto& parameter : parameters) {
        const ado::ParameterDirection direction = parameter->direction();
        if (direction == ado::adParamInput || direction == ado::adParamInputOutput)
            lists.inputs.push_back(parameter->name());
        if (direction == ado::adParamOutput || direction == ado::adParamInputOutput ||
            (direction == ado::adParamReturnValue && !sqlServer))
            lists.outputs.push_back(parameter->name());
    }
    return lists;
}

bool PrepareProcedureParameters(ProgramContext& context, FormSubMain& window, ado::Command& cmd,
                                const ProcedureReference& procedure, bool sybase) {
    if (sybase) return BuildParamsFromSchema(context, window, cmd, procedure.name, {}, procedure.owner);
    ProcedureFlags& flags = window.procedureFlags();
    if (ParamsRefreshOk(context, window, cmd.parameters())) {
        if (cmd.parameters().count() > 0) {
            flags.refreshTrusted = true;
            nameNamelessParameters(cmd.parameters());
            return true;
        }
        if (flags.refreshTrusted) return true;
    }
    cmd.parameters().clear();
    return BuildParamsFromSchema(context, window, cmd, procedure.name, {}, procedure.owner);
}

void ExecProc(ProgramContext& context, FormSubMain& window, const std::string& pname) {
    if (pname.empty()) return;
    const ProcedureReference procedure = SplitProcedureReference(pname);
    QPointer<dlgExeProc> dialog;
    try {
        auto cmd = ado::Command::create();
        cmd->setActiveConnection(window.con());
        // the owner qualifies the name: the catalogue lists the procedures of every schema, and
        // the bare name would reach whichever procedure of that name the connection finds first.
        // Both are the catalogue's names, exact: written quoted, the command writes them with
        // the data source's quotes, and nothing of them runs as statement text.
        const std::string name = exactName(procedure.name);
        cmd->setCommandText(procedure.owner.empty() ? name : exactName(procedure.owner) + "." + name);
        cmd->setCommandType(ado::adCmdStoredProc);
        if (!PrepareProcedureParameters(context, window, *cmd, procedure, window.IsSybase())) return;
        const ParameterNameLists lists = ParameterLists(cmd->parameters(), window.IsSqlServer());
        dialog = new dlgExeProc(context, &window);  // the window owns it until it is unloaded
        dialog->InParNames = lists.inputs;
        dialog->OutParNames = lists.outputs;
        dialog->parent_form = &window;
        dialog->cmd = cmd;
        dialog->procName = procedure.name;
        dialog->exec();
        Unload(*dialog);
    } catch (const std::exception& error) {
        context.userInterface().message(ErrorDescription(error));
        if (dialog && !IsUnloading(*dialog)) Unload(*dialog);
    }
}

bool BuildParamsFromSchema(ProgramContext& context, FormSubMain& window, ado::Command& cmd, const std::string& name,
                           const std::string& catalog, const std::string& schema) {
    std::shared_ptr<ado::Recordset> rows = window.OpenSchema(
        ado::adSchemaProcedureParameters, Restrictions{restriction(catalog), restriction(schema), restriction(name)});
    if (!rows) {
        context.userInterface().message("The parameters of " + name + " cannot be read from the data source.");
        return false;
    }
    bool nameless = false;
    std::string reason;
    try {
        if (rows->bof() && rows->eof()) {
            rows->close();
            return true;
        }
        // the rowset's own order: by procedure, then by the parameters' places
        rows->setSort("PROCEDURE_CATALOG, PROCEDURE_SCHEMA, PROCEDURE_NAME, ORDINAL_POSITION");
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            ado::Fields& fields = rows->fields();
            nameless = fields["PARAMETER_NAME"].value().textOrEmpty().empty();
            reason.clear();
            cmd.parameters().append(parameterOfRow(cmd, fields, name, reason));
        }
        rows->close();
        return true;
    } catch (const std::exception& error) {
        context.userInterface().message(nameless          ? std::string("Parameter name is missing")
                                        : !reason.empty() ? reason
                                                          : ErrorDescription(error));
        if (rows->state() == ado::adStateOpen) rows->close();
        return false;
    }
}

bool ParamsRefreshOk(ProgramContext& context, FormSubMain& window, ado::Parameters& pars) {
    try {
        context.engineCall().run(&window, "Reading the procedure's parameters", [&] { pars.refresh(); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool SupportMultipleResult(FormSubMain& window) {
    ProcedureFlags& flags = window.procedureFlags();
    if (flags.multipleResultsFailed) return false;
    // A connection that cannot be had (its server down) says nothing about the driver: that
    // failure is the run's, and the property is asked again once the connection is back.
    const std::shared_ptr<ado::Connection> con = window.con();
    if (!con) return false;
    try {
        return con->properties().item("Multiple Results").value.toInt32() > 0;
    } catch (const std::exception&) {
        flags.multipleResultsFailed = true;
        return false;
    }
}

}  // namespace tarnwick
