// A recordset saved as a new table of an alias: the table is created from the recordset's
// fields in the types that the alias's database offers, and the rows are added through the
// alias's own connection in one batch.

#include "export/recordset_export.h"

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "automation/vb_text.h"
#include "export/export_values.h"
#include "facade/alias_registry.h"
#include "facade/engine_shared.h"
#include "base/engine_services.h"
#include "types/create_table_text.h"
#include "zelk/engine_errors.h"
#include "zelk/provider_types_rowset.h"
#include "zelk/result_helpers.h"
#include "sqltext/alias_reference.h"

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
// is given every name quoted.
void createTable(ado::Connection& connection, ado::Recordset& rst, const ProviderTypeList& types,
                 const std::string& table, DbAlias& alias) {
    const ColumnNameQuoting quoting = allPlainNames(rst) ? ColumnNameQuoting{} : columnNameQuoting(alias, false);
    try {
        connection.execute(BuildCreateTable(rst, types, table, nullptr, quoting), nullptr, ado::adExecuteNoRecords);
    } catch (const automation::EngineError&) {
        connection.execute(BuildCreateTable(rst, types, table, nullptr, columnNameQuoting(alias, true)), nullptr,
                           ado::adExecuteNoRecords);
    }
}

// The index in target of each field of source, by name.
std::vector<std::size_t> matchingFields(ado::Recordset& source, ado::Recordset& target) {
    std::vector<std::size_t> indexes;
    for (auto& field : source.fields()) indexes.push_back(target.fields().item(field.name()).index());
    return indexes;
}

std::shared_ptr<ado::Recordset> openForAdding(const std::shared_ptr<ado::Connection>& connection,
                                              const std::string& table) {
    auto target = ado::Recordset::create();
    target->setCursorLocation(ado::adUseServer);
    target->setCursorType(ado::adOpenKeyset);
    target->setLockType(ado::adLockBatchOptimistic);
    ado::Command open;
    open.setActiveConnection(connection);
    open.setCommandText("select * from " + table);
    open.openInto(target);
    return target;
}

std::int32_t addRows(ado::Recordset& rst, ado::Recordset& target) {
    const std::vector<std::size_t> targetFields = matchingFields(rst, target);
    auto& fields = rst.fields();
    std::int32_t rows = 0;
    for (MoveToFirstRow(rst); !rst.eof(); rst.moveNext()) {
        target.addNew();
        for (std::size_t i = 0; i < fields.count(); ++i)
            target.fields().item(targetFields[i]).setValue(fields.item(i).value());
        target.update();
        ++rows;
    }
    return rows;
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
    } catch (...) {
        dropApplicationTable(table);
        throw;
    }
    dropApplicationTable(table);
    return true;
}

void RecordsetExport::createAndFill(ado::Recordset& rst, const std::string& table, DbAlias& alias) {
    const auto connection = alias.AdoConnection();
    if (!connection || connection->state() != ado::adStateOpen) RaiseEngineError(49, alias.Name());
    const auto typeRowset = alias.ProviderTypes();
    const ProviderTypeList types = ProviderTypesOf(*typeRowset);
    createTable(*connection, rst, types, table, alias);
    std::shared_ptr<ado::Recordset> target;
    try {
        target = openForAdding(connection, table);
        const std::int32_t rows = addRows(rst, *target);
        target->updateBatch(ado::adAffectAll);
        if (alias.Name() == kBuiltInAliasName) engine_.Shared().AppDbLink()->WaitTableReady(table, rows);
    } catch (...) {
        CloseRecordset(target);
        throw;
    }
    CloseRecordset(target);
}

void RecordsetExport::dropApplicationTable(const std::string& table) noexcept {
    try {
        engine_.Shared().AppDbConnection()->execute("drop table " + table, nullptr, ado::adExecuteNoRecords);
    } catch (...) {
        // Left for the engine object to drop with its other temporary tables.
    }
}

}  // namespace zelk
