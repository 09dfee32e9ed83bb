/*
 * Describes an alias's table and drops or empties it, by a route that depends on the kind of
 * alias. Each public method first passes the name through RequireTableName, then splits it into
 * alias and table. Columns and keys are read by the alias itself, except for a file alias, whose
 * columns come from a temporary copy in the application database. Drops and deletes, the removal
 * of that copy included, meet in runOnAlias.
 */
#include "routing/table_utilities.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/schema.h"
#include "aliases/alias_connection_strings.h"
#include "aliases/db_alias.h"
#include "aliases/vumo_link.h"
#include "base/engine_services.h"
#include "facade/alias_registry.h"
#include "facade/engine_shared.h"
#include "sqltext/alias_reference.h"
#include "storage/result_helpers.h"
#include "zelk/engine_errors.h"
#include "zelk/recordset_copy.h"

namespace zelk {

bool IsFileAlias(const DbAlias& alias) { return alias.DSN().empty() && !IsDesktopDatabaseFile(alias.Database()); }

std::shared_ptr<ado::Recordset> TableUtilities::GetTableColumns(std::string tblname) {
    const auto alias = aliases_.FindAlias(ExtractAliasName(aliases_.Aliases().RequireTableName(tblname)));
    if (IsFileAlias(*alias)) return fileTableColumns(tblname);
    return alias->ReadColumns(ExtractTableName(tblname), {});
}

std::shared_ptr<ado::Recordset> TableUtilities::fileTableColumns(const std::string& tblname) {
    std::shared_ptr<ado::Recordset> read;
    try {
        // No row meets 1=2, so the copy saved from this result has the columns and no data.
        std::string query = "SELECT * from " + tblname + " WHERE 1=2";
        read = runner_.SQLRead(query);
        const std::string copy = tempNames_.NewTempTableName();
        const std::string copyName = sqltext::aliasReference(kBuiltInAliasName, copy);
        std::string errmsg;
        const bool saved = runner_.SaveRecordsetToTable(read, copyName, errmsg);
        CloseRecordset(read);
        if (!saved) return nullptr;
        // The third restriction is the table name; the two empty ones leave catalogue and schema
        // open.
        auto rowset = runner_.Shared().AppDbConnection()->openSchema(
            ado::adSchemaColumns, {automation::Variant(), automation::Variant(), automation::Variant(copy)});
        // The clone is what the caller gets, since the rowset is closed and the copy it describes
        // dropped before the return.
        auto columns = CloneRecordset(*rowset, {});
        rowset->close();
        runOnAlias("drop table ", copyName);
        return columns;
    } catch (...) {  // any failure is raised again after this
        CloseRecordset(read);
        ReRaiseError();
    }
}

std::shared_ptr<automation::Collection> TableUtilities::GetTablePrimaryKey(std::string tblname) {
    const auto alias = aliases_.FindAlias(ExtractAliasName(aliases_.Aliases().RequireTableName(tblname)));
    if (IsFileAlias(*alias)) return nullptr;
    return alias->ReadPrimaryKey(ExtractTableName(tblname), {});
}

bool TableUtilities::DropTable(const std::string& tableName) {
    if (!runner_.TableExists(aliases_.Aliases().RequireTableName(tableName))) return false;
    runOnAlias("drop table ", tableName);
    return true;
}

bool TableUtilities::DeleteTable(const std::string& tableName) {
    if (!runner_.TableExists(aliases_.Aliases().RequireTableName(tableName))) return false;
    runOnAlias("delete from ", tableName);
    return true;
}

void TableUtilities::runOnAlias(const std::string& verb, const std::string& tableName) {
    const auto alias = aliases_.FindAlias(ExtractAliasName(tableName));
    // "[pg].orders" with "drop table " gives "drop table orders", as the alias's own connection
    // knows the table; the default branch sends the full "[pg].orders", because SQLWrite needs the
    // alias to route it.
    const std::string statement = verb + ExtractTableName(tableName);
    switch (alias->ChannelType()) {
    case kChannelJet: alias->AdoConnection()->execute(statement, nullptr, ado::adExecuteNoRecords); return;
    case kChannelOdbc: alias->NativeLink()->ExecDirect(statement); return;
    default: runner_.SQLWrite(verb + tableName, false);
    }
}

}  // namespace zelk
