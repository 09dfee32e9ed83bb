// A recordset saved as a new table of an alias: the table is created from the recordset's
// fields in the types that the alias's database offers, and the rows are added through the
// alias's own connection in one transaction, straight from the recordset.

#include "export/recordset_export.h"

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "export/export_values.h"
#include "facade/alias_registry.h"
#include "facade/engine_shared.h"
#include "sqltext/alias_reference.h"
#include "storage/result_helpers.h"
#include "types/create_table_text.h"
#include "types/provider_types_rowset.h"
#include "zelk/engine_errors.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zelk {
namespace {

std::string applicationTableName(const std::string& table) { return sqltext::aliasReference(kBuiltInAliasName, table); }

ColumnNameQuoting columnNameQuoting(DbAlias& alias, bool quoteAll) {
    ColumnNameQuoting quoting;
    quoting.quoteAll = quoteAll;
    const std::string quote = alias.ReadDbProperty("IDENTIFIER_QUOTE_CHAR");
    if (quote.size() == 1 && quote != " ") quoting.identifierQuote = quote.front();
    return quoting;
}

bool allPlainNames(ado::Recordset& rst) {
    for (auto& field : rst.fields())
        if (!IsPlainIdentifier(field.name())) return false;
    return true;
}

// Names are written bare where they can be, so that the database folds them as it folds the
// names of later statements; a database that refuses one (MariaDB takes REAL for its type)
// is given every name quoted. Returns the quoting the table was made with.
ColumnNameQuoting createTable(ado::Connection& connection, ado::Recordset& rst, const ProviderTypeList& types,
                              const std::string& table, DbAlias& alias) {
    const ColumnNameQuoting quoting = allPlainNames(rst) ? ColumnNameQuoting{} : columnNameQuoting(alias, false);
    try {
        connection.execute(BuildCreateTable(rst, types, table, nullptr, quoting), nullptr, ado::adExecuteNoRecords);
        return quoting;
    } catch (const automation::EngineError&) {
        const ColumnNameQuoting quoted = columnNameQuoting(alias, true);
        connection.execute(BuildCreateTable(rst, types, table, nullptr, quoted), nullptr, ado::adExecuteNoRecords);
        return quoted;
    }
}

// One INSERT for every row: a marker per field, the columns named as the table was made.
std::string insertText(ado::Recordset& rst, const std::string& table, const ColumnNameQuoting& quoting) {
    std::string names, markers;
    for (auto& field : rst.fields()) {
        if (!names.empty()) {
            names += ", ";
            markers += ", ";
        }
        AppendColumnName(names, field.name(), quoting);
        markers += '?';
    }
    return "insert into " + table + " (" + names + ") values (" + markers + ")";
}

// The INSERT with one parameter per field, typed as the new table's column of its name, so
// that each value is converted as the table takes it.
std::shared_ptr<ado::Command> insertCommand(const std::shared_ptr<ado::Connection>& connection, ado::Recordset& rst,
                                            const std::string& table, const ColumnNameQuoting& quoting) {
    auto insert = ado::Command::create();
    insert->setActiveConnection(connection);
    insert->setCommandText(insertText(rst, table, quoting));
    auto columns = connection->execute("select * from " + table + " where 1=0");
    for (auto& field : rst.fields()) {
        auto& column = columns->fields().item(field.name());
        auto parameter = insert->createParameter(field.name(), column.type(), ado::adParamInput, column.definedSize());
        parameter->setPrecision(static_cast<std::uint8_t>(column.precision()));
        parameter->setNumericScale(static_cast<std::uint8_t>(column.numericScale()));
        insert->parameters().append(std::move(parameter));
    }
    CloseRecordset(columns);
    return insert;
}

// The rows go straight from the recordset to the prepared INSERT, a block at a time where
// the database takes parameter arrays: nothing of them is kept beside it but the block.
std::int64_t insertRows(ado::Recordset& rst, ado::Command& insert) {
    auto& fields = rst.fields();
    MoveToFirstRow(rst);
    return insert.executeForEachRow([&](std::vector<automation::Variant>& values) {
        if (rst.eof()) return false;
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = fields.item(i).value();
        rst.moveNext();
        return true;
    });
}

// Undoes the rows after a failure; the failure itself is what the caller must see.
void rollbackQuietly(ado::Connection& connection) noexcept {
    try {
        connection.rollbackTrans();
    } catch (...) {
        // the failure that ended the save is the one reported
    }
}

}  // namespace

bool RecordsetExport::SaveRecordsetToTable(std::shared_ptr<ado::Recordset>& rst, const std::string& tableName,
                                           std::string& errmsg) {
    if (!rst) RaiseEngineError(3, "SaveRecordsetToTable: no recordset");
    return saveToTable(*rst, tableName, errmsg);
}

bool RecordsetExport::saveToTable(ado::Recordset& rst, const std::string& tableName, std::string& errmsg) {
    MoveToFirstRow(rst);
    const std::string aliasName = ExtractAliasName(tableName);
    if (aliasName.empty()) RaiseEngineError(48);
    engine_.Aliases().RequireTableName(tableName);
    if (engine_.TableExists(tableName)) {
        errmsg = tableName + " already exists. You have to drop it first before saving the recordset.";
        return false;
    }
    const auto alias = engine_.FindAlias(aliasName);
    if (automation::LCase(alias->DbmsName()).find("oracle") != std::string::npos)
        return saveThroughApplicationDatabase(rst, tableName, errmsg);
    createAndFill(rst, ExtractTableName(tableName), *alias);
    return true;
}

// Oracle's driver cannot take the batch: the rows go to the application database first and
// from there through the cross-engine SELECT ... INTO.
bool RecordsetExport::saveThroughApplicationDatabase(ado::Recordset& rst, const std::string& tableName,
                                                     std::string& errmsg) {
    const std::string table = engine_.NewTempTableName();
    if (!saveToTable(rst, applicationTableName(table), errmsg)) return false;
    try {
        engine_.SQLWrite("select * into " + tableName + " from " + applicationTableName(table), false);
    } catch (...) {  // any failure is raised again after this
        dropApplicationTable(table);
        throw;
    }
    dropApplicationTable(table);
    return true;
}

// All rows are written in one transaction: a failure leaves none of them in the table.
void RecordsetExport::createAndFill(ado::Recordset& rst, const std::string& table, DbAlias& alias) {
    const auto connection = alias.AdoConnection();
    if (!connection || connection->state() != ado::adStateOpen) RaiseEngineError(49, alias.Name());
    const auto typeRowset = alias.ProviderTypes();
    const ProviderTypeList types = ProviderTypesOf(*typeRowset);
    const ColumnNameQuoting quoting = createTable(*connection, rst, types, table, alias);
    const auto insert = insertCommand(connection, rst, table, quoting);
    const bool ownTransaction = !connection->inTransaction();
    if (ownTransaction) connection->beginTrans();
    std::int64_t rows = 0;
    try {
        rows = insertRows(rst, *insert);
        if (ownTransaction) connection->commitTrans();
    } catch (...) {  // any failure is raised again after this
        if (ownTransaction) rollbackQuietly(*connection);
        throw;
    }
    if (alias.Name() == kBuiltInAliasName)
        engine_.Shared().AppDbLink()->WaitTableReady(
            table, static_cast<std::int32_t>(std::min<std::int64_t>(rows, INT32_MAX)));
}

void RecordsetExport::dropApplicationTable(const std::string& table) noexcept {
    try {
        engine_.Shared().AppDbConnection()->execute("drop table " + table, nullptr, ado::adExecuteNoRecords);
    } catch (...) {
        // Left for the engine object to drop with its other temporary tables.
    }
}

}  // namespace zelk
