#include "ado/command.h"

#include "ado/ado_error.h"
#include "ado/connection_errors.h"
#include "ado/recordset.h"
#include "connection_core.h"
#include "execution_source.h"
#include "parameter_checks.h"
#include "running_statement.h"
#include "schema_rowsets.h"

#include "sqltext/identifiers.h"
#include "sqltext/scanner.h"

#include <algorithm>
#include <optional>

namespace ado {
namespace {

[[noreturn]] void raiseCommandError(std::int32_t number, const std::string& detail = {}) {
    auto text = standardDescription(number);
    throw automation::EngineError(number, "ADODB.Command", detail.empty() ? text : text + " " + detail);
}

ParameterDirection directionOf(const automation::Variant& parameterType) {
    switch (parameterType.isNull() ? 0 : parameterType.toInt32()) {
    case DBPARAMTYPE_INPUT: return adParamInput;
    case DBPARAMTYPE_INPUTOUTPUT: return adParamInputOutput;
    case DBPARAMTYPE_OUTPUT: return adParamOutput;
    case DBPARAMTYPE_RETURNVALUE: return adParamReturnValue;
    default: return adParamUnknown;
    }
}

// Where a routine lives: the catalogue's restrictions for it.
struct RoutinePlace {
    automation::Variant catalog, schema;
    std::string name;
};

// The place that "owner.name" reaches in a statement, as the catalogue keeps its names (a name
// alone has no owner): each part without its quotes (a dot inside a quoted part belongs to the
// name), a bare part folded as the server folds unquoted names, so that the parameters read are
// those of the routine that the call runs ("Sales.Tally" is sales.tally on PostgreSQL). MariaDB
// and MySQL have databases instead of schemas: their owner is the catalog.
RoutinePlace routinePlace(const std::string& text, sqltext::DbmsKind kind) {
    const std::vector<sqltext::NamePart> parts = sqltext::splitQualifiedName(text);
    RoutinePlace place{automation::Variant(), automation::Variant(), sqltext::storedName(parts.back(), kind)};
    if (parts.size() < 2) return place;
    std::string owner;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) owner += (i ? "." : "") + sqltext::storedName(parts[i], kind);
    const bool databaseOwner = kind == sqltext::DbmsKind::MariaDb || kind == sqltext::DbmsKind::MySql;
    (databaseOwner ? place.catalog : place.schema) = automation::Variant(owner);
    return place;
}

sqltext::DbmsKind dbmsKindOf(const Connection& connection) { return connection.properties().dbmsKind(); }

// A server that reaches routines by their names in any case keeps them as they were created:
// the catalogue's spelling of the name, where it lists one that differs from the written one
// only in case.
std::string catalogueSpelling(Connection& connection, const RoutinePlace& place) {
    auto rows = connection.openSchema(adSchemaProcedures, {place.catalog, place.schema});
    std::string spelling = place.name;
    if (rows->recordCount() > 0) rows->moveFirst();
    for (; !rows->eof(); rows->moveNext()) {
        const std::string listed = rows->fields()["PROCEDURE_NAME"].value().textOrEmpty();
        if (listed == place.name) return listed;
        if (sqltext::equalsAsciiNoCase(listed, place.name)) spelling = listed;
    }
    return spelling;
}

bool refusedAsWrongObjectType(const ProviderError& failure) {
    return std::any_of(failure.records().begin(), failure.records().end(),
                       [](const Error& record) { return record.sqlState == "42809"; });
}

std::int32_t sizeOf(const automation::Variant& value) {
    return value.isNull() ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(value.toInt64(), INT32_MAX));
}

}  // namespace

Command::Command() : parameters_(*this) {}

std::shared_ptr<Parameter> Command::createParameter(const std::string& name, DataType type,
                                                    ParameterDirection direction, std::int32_t size,
                                                    const automation::Variant& value) const {
    return std::make_shared<Parameter>(ParameterInfo{name, type, direction, size, 0, 0, value});
}

Connection& Command::requireConnection() const {
    if (!connection_ || connection_->state() != adStateOpen)
        raiseCommandError(error::adErrObjectClosed, "The command has no open connection.");
    return *connection_;
}

std::vector<std::shared_ptr<Parameter>> Command::procedureParameters() const {
    if (type_ != adCmdStoredProc)
        raiseCommandError(error::adErrFeatureNotAvailable, "Only a stored procedure's parameters can be refreshed.");
    Connection& connection = requireConnection();
    const sqltext::DbmsKind kind = dbmsKindOf(connection);
    RoutinePlace place = routinePlace(text_, kind);
    if (sqltext::routineNamesIgnoreCase(kind)) place.name = catalogueSpelling(connection, place);
    auto rows = connection.openSchema(adSchemaProcedureParameters,
                                      {place.catalog, place.schema, automation::Variant(place.name)});
    rows->setSort("PROCEDURE_CATALOG, PROCEDURE_SCHEMA, ORDINAL_POSITION");
    std::vector<std::shared_ptr<Parameter>> found;
    std::optional<std::pair<std::string, std::string>> owner;  // a name in several schemas: the first one's
    if (rows->recordCount() > 0) rows->moveFirst();            // a procedure without parameters has no rows
    for (; !rows->eof(); rows->moveNext()) {
        auto& fields = rows->fields();
        std::pair<std::string, std::string> rowOwner{fields["PROCEDURE_CATALOG"].value().textOrEmpty(),
                                                     fields["PROCEDURE_SCHEMA"].value().textOrEmpty()};
        if (!owner) owner = rowOwner;
        if (rowOwner != *owner) continue;
        ParameterInfo info;
        info.name = fields["PARAMETER_NAME"].value().textOrEmpty();
        info.type = static_cast<DataType>(fields["DATA_TYPE"].value().toInt32());
        info.direction = directionOf(fields["PARAMETER_TYPE"].value());
        info.size = sizeOf(fields["CHARACTER_MAXIMUM_LENGTH"].value());
        auto precision = fields["NUMERIC_PRECISION"].value(), scale = fields["NUMERIC_SCALE"].value();
        info.precision = static_cast<std::uint8_t>(precision.isNull() ? 0 : std::clamp(precision.toInt32(), 0, 255));
        info.numericScale = static_cast<std::uint8_t>(scale.isNull() ? 0 : std::clamp(scale.toInt32(), 0, 255));
        found.push_back(std::make_shared<Parameter>(std::move(info)));
    }
    return found;
}

std::string Command::statementText() const {
    if (type_ == adCmdTable || type_ == adCmdTableDirect) return "SELECT * FROM " + quotedTableName();
    if (type_ != adCmdStoredProc) return text_;
    std::string markers;
    bool returnsValue = false;
    for (const auto& parameter : parameters_) {
        if (parameter->direction() == adParamReturnValue) {
            returnsValue = true;
            continue;
        }
        markers += markers.empty() ? "?" : ", ?";
    }
    // empty parentheses too: without them psqlODBC takes the name for a table's
    return std::string(returnsValue ? "{? = call " : "{call ") + qualifiedName(false) + "(" + markers + ")}";
}

std::string Command::procedureCallText() const {
    std::string markers;
    for (const auto& parameter : parameters_)
        if (parameter->direction() != adParamReturnValue) markers += markers.empty() ? "?" : ", ?";
    return "CALL " + qualifiedName(false) + "(" + markers + ")";
}

std::string Command::quotedTableName() const { return qualifiedName(true); }

// The parts of "schema.name" as the data source quotes names: every part for a table; for a
// procedure the parts written quoted and those that are no bare names, so that a plain name
// the user typed is still folded as the data source folds it.
std::string Command::qualifiedName(bool everyPart) const {
    auto& provider = requireConnection().core()->requireProvider();
    return sqltext::writeQualifiedName(
        text_, [&](std::string_view name) { return provider.quoteIdentifier(std::string(name)); }, everyPart);
}

std::shared_ptr<Recordset> Command::execute(std::int64_t* recordsAffected,
                                            const std::vector<automation::Variant>& parameterValues,
                                            std::int32_t options) {
    auto first = run(recordsAffected, parameterValues, nullptr);
    if (options != adOptionUnspecified && (options & adExecuteNoRecords)) return nullptr;
    return first;
}

std::int64_t Command::executeForEachRow(const NextRow& nextRow) {
    auto& connection = requireConnection();
    std::vector<ParameterInfo> parameters;
    for (const auto& parameter : parameters_) {
        if (!parameter->info().sendsValue() || parameter->direction() != adParamInput)
            raiseCommandError(error::adErrInvalidArgument, "A command run for each row takes input parameters only.");
        parameters.push_back(parameter->info());
    }
    const std::string sql = statementText();
    return connection.core()->guarded([&](Provider& provider) {
        return runInterruptibly(provider,
                                [&](Provider& running) { return running.executeForEachRow(sql, parameters, nextRow); });
    });
}

void Command::openInto(const std::shared_ptr<Recordset>& recordset) {
    if (!recordset || recordset->state() == adStateOpen)
        raiseCommandError(error::adErrObjectOpen, "The recordset is already open.");
    run(nullptr, {}, recordset);
}

std::shared_ptr<Recordset> Command::run(std::int64_t* recordsAffected,
                                        const std::vector<automation::Variant>& parameterValues,
                                        const std::shared_ptr<Recordset>& into) {
    auto& connection = requireConnection();
    if (parameters_.count() == 0)
        for (const auto& value : parameterValues)
            parameters_.append(createParameter({}, typeOfValue(value), adParamInput, 0, value));
    std::size_t nextValue = 0;
    for (const auto& parameter : parameters_)
        if (parameter->info().sendsValue() && nextValue < parameterValues.size())
            parameter->setValue(parameterValues[nextValue++]);

    // The return value is bound first, as its marker comes first in the call escape.
    std::vector<std::shared_ptr<Parameter>> order(parameters_.begin(), parameters_.end());
    std::stable_partition(order.begin(), order.end(),
                          [](const auto& p) { return p->direction() == adParamReturnValue; });
    std::vector<ParameterInfo> bound;
    for (const auto& parameter : order) {
        auto info = parameter->info();
        if (info.type == adEmpty) info.type = typeOfValue(info.value);
        RequireValueOfItsType(info, bound.size() + 1);
        bound.push_back(std::move(info));
    }
    std::shared_ptr<Recordset> first;
    try {
        first = executeStatement(connection.core(), statementText(), bound, recordsAffected, into);
    } catch (const ProviderError& failure) {
        // psqlODBC turns the call escape into a SELECT of the routine, which PostgreSQL refuses
        // for a procedure as "wrong object type": a procedure is run with CALL
        if (type_ != adCmdStoredProc || !refusedAsWrongObjectType(failure)) throw;
        first = executeStatement(connection.core(), procedureCallText(), bound, recordsAffected, into);
    }
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i]->info().receivesValue()) order[i]->setValue(bound[i].value);
    return first;
}

}  // namespace ado
