// What an alias's database holds: data types, tables, views, synonyms, columns, keys and
// indexes through the ADO connection's schema rowsets, and the ODBC driver's own catalogue
// through the native link.

#include "aliases/db_alias.h"

#include "ado/column_names.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/alias_connection_strings.h"
#include "aliases/file_source_tables.h"
#include "aliases/schema_queries.h"
#include "aliases/vumo_link.h"
#include "automation/vb_text.h"
#include "sql/group_helpers.h"
#include "sqltext/dbms_kind.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_lists.h"
#include "zelk/text_values.h"
#include "zelk/user_interface.h"

#include <utility>

namespace zelk {
namespace {

using automation::Variant;

// Engine message raised by requireConnection, with the alias's name as its argument.
constexpr EngineMessageCode kNoConnection = 26;

// Servers that hold several databases list the tables of every one of them unless a catalogue
// read names one.
bool servesSeveralCatalogs(const std::string& dbmsName) {
    // Upper-casing makes both tests independent of letter case. SQL Server must match as a whole
    // name, while MariaDB and MySQL may stand anywhere in it: "mariadb server" counts, "SQL
    // Server" alone does not.
    const std::string upper = automation::UCase(dbmsName);
    return upper == "MICROSOFT SQL SERVER" || upper.find("MARIADB") != std::string::npos ||
           upper.find("MYSQL") != std::string::npos;
}

// Decides whether tableNameForSource upper-cases a table name before a catalogue search.
bool isOracleOrDb2(const std::string& dbmsName) {
    const sqltext::DbmsKind kind = sqltext::dbmsKindOf(dbmsName);
    return kind == sqltext::DbmsKind::Oracle || kind == sqltext::DbmsKind::Db2;
}

std::string trimmedField(ado::Recordset& rowset, const char* field) {
    return automation::Trim(rowset.fields().item(field).value().textOrEmpty());
}

// Closes a rowset when the work on it is done, whatever happens.
struct RowsetCloser {
    // Only a reference is held, so the rowset's shared_ptr must be declared before the closer:
    // locals are destroyed in reverse order, and the rowset is then still alive when it is closed.
    ado::Recordset& rowset;
    ~RowsetCloser() {
        // A destructor is noexcept by default, so an exception leaving it would end the process,
        // even while another error is already on its way to the caller.
        try {
            if (rowset.state() == ado::adStateOpen) rowset.close();
        } catch (...) {
            // a destructor: the catalogue read has its outcome already
        }
    }
};

}  // namespace

// Raises instead of returning null, so callers use the result without a check. tablesOfType takes
// the other course and gives null when no connection is open.
std::shared_ptr<ado::Connection> DbAlias::requireConnection() {
    auto connection = AdoConnection();
    if (!connection || connection->state() != ado::adStateOpen) RaiseEngineError(kNoConnection, name_);
    return connection;
}

// Oracle and Db2 store unquoted names in upper case, so "orders" is looked up there as "ORDERS".
// For other servers the name goes through as the caller wrote it.
std::string DbAlias::tableNameForSource(const std::string& tableName) {
    return isOracleOrDb2(DbmsName()) ? automation::UCase(tableName) : tableName;
}

bool DbAlias::SupportsCatalogs() {
    // The name is known once a connection is open; before that nothing is cached.
    if (!catalogsProbed_ && !dbmsName_.empty()) {
        // Worked out once from the server's name and then kept for the life of the alias object,
        // unless other code resets the flag.
        hasCatalogs_ = servesSeveralCatalogs(dbmsName_);
        catalogsProbed_ = true;
    }
    return hasCatalogs_;
}

bool DbAlias::SupportsSchemas() {
    if (!schemasProbed_) {
        hasSchemas_ = false;  // no DBMS named so far restricts its catalogue by the user's schema
        schemasProbed_ = true;
    }
    return hasSchemas_;
}

// An empty Variant leaves the catalogue column of a schema rowset unrestricted. That suits servers
// with one database, while the others are held to the current one.
Variant DbAlias::catalogRestriction() {
    return SupportsCatalogs() ? Variant(ReadDbProperty("Current Catalog")) : Variant();
}

// Picks the catalogue for a single table. A given database name wins. A dotted name such as
// "sales.orders" brings its own qualifier and gives "". A plain "orders" gives the current
// catalogue on a server with several, else "".
std::string DbAlias::catalogOfTable(const std::string& tableName, const std::string& databaseName) {
    if (!databaseName.empty() || tableName.find('.') != std::string::npos) return databaseName;
    return SupportsCatalogs() ? ReadDbProperty("Current Catalog") : std::string();
}

Variant DbAlias::schemaRestriction() { return SupportsSchemas() ? Variant(automation::UCase(uid_)) : Variant(); }

// Read on first use and then handed out as the same object each time. Callers share its row
// position, sort and filter, so they should set the position they need and must not close it.
std::shared_ptr<ado::Recordset> DbAlias::ProviderTypes() {
    if (!providerTypes_) providerTypes_ = requireConnection()->openSchema(ado::adSchemaProviderTypes);
    return providerTypes_;
}

std::shared_ptr<ado::Recordset> DbAlias::tablesOfType(const char* type) {
    auto connection = AdoConnection();
    // Null rather than an error, so that the list readers can answer for an alias that is not
    // connected.
    if (!connection || connection->state() != ado::adStateOpen) return nullptr;
    // ADO takes the table restrictions by position: catalogue, schema, table name, table type. The
    // empty third one lets through tables of every name.
    return connection->openSchema(ado::adSchemaTables,
                                  {catalogRestriction(), schemaRestriction(), Variant(), Variant(type)});
}

// Null means that no connection is open, which differs from a collection without entries.
// RefreshLists relies on that difference.
std::shared_ptr<automation::Collection> DbAlias::ReadTables() {
    // A file source lists its files; an alias on a data source is read through its
    // connection even while its kind is unknown (a data source that is not registered).
    if (!IsDbTypeName(dbType_) && dsn_.empty()) {
        // A desktop database file is a file too, but its tables lie inside it, so a path such as
        // "c:/data/stock.mdb" goes on to the connection below instead of being listed as a file.
        const std::string spec = DatabaseFileSpec();
        if (automation::UCase(spec).find(".MDB") == std::string::npos && !IsDesktopDatabaseFile(spec))
            return GetFileSourceTables(spec, *messages_);
    }
    auto rowset = tablesOfType("TABLE");
    if (!rowset) return nullptr;
    RowsetCloser closer{*rowset};
    // Taken after tablesOfType, because the server's name is known only once a connection is open.
    const std::string type = DBMSToDbType(dbmsName_);
    const bool qualifiesOthers = type == "ORA" || type == "DB2";
    // On Oracle and Db2 the schema sorts first, which keeps the tables of one owner together.
    rowset->setSort(qualifiesOthers ? "TABLE_SCHEMA, TABLE_NAME" : "TABLE_NAME");
    DistinctNames tables;
    // Moving to the first row of an empty ADO recordset is an error, hence the count check.
    if (rowset->recordCount() > 0) rowset->moveFirst();
    for (; !rowset->eof(); rowset->moveNext()) {
        std::string name = trimmedField(*rowset, "TABLE_NAME");
        const std::string schema = rowset->fields().item("TABLE_SCHEMA").value().textOrEmpty();
        // Tables of other owners need their schema to be reachable. For the user SCOTT, his own
        // EMP stays "EMP" while EMP of HR becomes "HR.EMP". The owner is compared without regard
        // to case.
        if (qualifiesOthers && automation::UCase(schema) != automation::UCase(uid_)) name = schema + "." + name;
        if (!name.empty()) tables.add(name);
    }
    return tables.names();
}

// Without a connection this gives an empty collection, not null as ReadTables does. Names come in
// the provider's order, and blank ones are skipped.
std::shared_ptr<automation::Collection> DbAlias::ReadViews() {
    auto names = std::make_shared<automation::Collection>();
    auto rowset = tablesOfType("VIEW");
    if (!rowset) return names;
    RowsetCloser closer{*rowset};
    // No moveFirst is needed, as a newly opened rowset stands on its first row.
    for (; !rowset->eof(); rowset->moveNext())
        if (std::string name = trimmedField(*rowset, "TABLE_NAME"); !name.empty()) names->add(Variant(name));
    return names;
}

// Works as ReadViews does, and is empty as well when the provider reports no tables of type
// SYNONYM.
std::shared_ptr<automation::Collection> DbAlias::ReadSynonyms() {
    auto names = std::make_shared<automation::Collection>();
    auto rowset = tablesOfType("SYNONYM");
    if (!rowset) return names;
    RowsetCloser closer{*rowset};
    for (; !rowset->eof(); rowset->moveNext())
        if (std::string name = trimmedField(*rowset, "TABLE_NAME"); !name.empty()) names->add(Variant(name));
    return names;
}

void DbAlias::RefreshLists() {
    // All three lists are emptied before anything is read. If ReadViews raises, the tables are
    // already new and the views and synonyms are empty, so no list keeps names from an earlier
    // read.
    tableList_ = std::make_shared<automation::Collection>();
    viewList_ = std::make_shared<automation::Collection>();
    synonymList_ = std::make_shared<automation::Collection>();
    // ReadTables can give null, and the check keeps tableList_ a usable collection. The other two
    // readers return a collection in every case.
    if (auto tables = ReadTables()) tableList_ = std::move(tables);
    viewList_ = ReadViews();
    synonymList_ = ReadSynonyms();
}

// No table type is asked for, so a view or synonym of that name counts as found too. Raises
// message 26 when no connection is open.
bool DbAlias::FindTable(const std::string& tableName) {
    auto connection = requireConnection();
    // Catalogues keep names in their own case (PostgreSQL lower, SQLite as written): the
    // name is found without regard to case instead of being upper-cased for the search.
    auto rowset = connection->openSchema(ado::adSchemaTables, {catalogRestriction(), schemaRestriction()});
    RowsetCloser closer{*rowset};
    // Counts through all rows instead of stopping at the first match, since the warning needs to
    // know of a second. "Orders" in one schema and "orders" in another give 2: the warning is
    // shown and the result is still true.
    std::size_t found = 0;
    for (; !rowset->eof(); rowset->moveNext())
        if (automation::equalsNoCase(rowset->fields().item("TABLE_NAME").value().textOrEmpty(), tableName)) ++found;
    if (found > 1) messages_->Show("Warning: more than one tables have this name");
    return found > 0;
}

std::shared_ptr<ado::Recordset> DbAlias::ReadColumns(const std::string& tableName, const std::string& databaseName) {
    const std::string name = tableNameForSource(tableName);
    // The connection comes before catalogOfTable, which can name the current catalogue only when
    // the server's name is known.
    auto connection = requireConnection();
    return GetSchemaColumns(*connection, name, catalogOfTable(name, databaseName));
}

std::shared_ptr<ado::Recordset> DbAlias::ReadAllColumns() {
    auto connection = requireConnection();
    return ado::openColumnNames(*connection, {catalogRestriction(), schemaRestriction()});
}

// Tries the index rowset first and asks the ODBC driver only when that names no key column. Null
// means that neither gave a key, and a failure of the native link ends the same way, its text
// staying in the local msg.
std::shared_ptr<automation::Collection> DbAlias::ReadPrimaryKey(const std::string& tableName,
                                                                const std::string& databaseName) {
    const std::string name = tableNameForSource(tableName);
    auto connection = requireConnection();
    auto keys = GetKeyColumnsFromIndexes(*connection, StripDoubleQuotes(name), catalogOfTable(name, databaseName));
    if (keys && keys->count() > 0) return keys;

    std::string msg;
    auto rowset = MyGetPrimaryKeyFromODBC("", name, msg);
    if (!rowset) return nullptr;
    RowsetCloser closer{*rowset};
    if (rowset->recordCount() == 0) return nullptr;
    // An empty collection from the first attempt is reused; only a null one is replaced.
    if (!keys) keys = std::make_shared<automation::Collection>();
    for (rowset->moveFirst(); !rowset->eof(); rowset->moveNext()) {
        // One row can carry several columns: "ORDER_ID, LINE_NO" adds two entries in that order.
        // SplitQuoted keeps commas inside quotes and leaves its last part untrimmed, so each part
        // is trimmed here. An unclosed quote raises an error that reaches the caller.
        const auto parts = SplitQuoted(rowset->fields().item("Columns").value().textOrEmpty(), ",");
        for (const auto& part : parts) keys->add(Variant(TrimBlankChars(part.textOrEmpty())));
    }
    return keys;
}

std::shared_ptr<automation::Collection> DbAlias::ReadAliasIndexes(const std::string& tableName,
                                                                  const std::string& databaseName) {
    // A file source has no indexes and gives an empty collection here, whereas ReadIndexColumns
    // and ReadIndexRst give null for it.
    if (isFileType()) return std::make_shared<automation::Collection>();
    if (isDbaseType()) {
        // dBase tables are read through a connection of their own, with table and database names
        // passed on as given. Null means that it could not be had.
        auto connection = OpenDbaseConnection();
        if (!connection) return nullptr;
        return GetIndexList(*connection, tableName, databaseName);
    }
    const std::string name = tableNameForSource(tableName);
    auto connection = requireConnection();
    return GetIndexList(*connection, name, catalogOfTable(name, databaseName));
}

std::shared_ptr<automation::Collection> DbAlias::ReadIndexColumns(const std::string& tableName,
                                                                  const std::string& indexName,
                                                                  const std::string& databaseName) {
    if (isFileType()) return nullptr;
    if (isDbaseType()) {
        auto connection = OpenDbaseConnection();
        return connection ? GetIndexColumnList(*connection, tableName, indexName, databaseName) : nullptr;
    }
    const std::string name = tableNameForSource(tableName);
    auto connection = requireConnection();
    return GetIndexColumnList(*connection, name, indexName, catalogOfTable(name, databaseName));
}

std::shared_ptr<ado::Recordset> DbAlias::ReadIndexRst(const std::string& tableName, const std::string& databaseName) {
    if (isFileType()) return nullptr;
    if (isDbaseType()) {
        auto connection = OpenDbaseConnection();
        return connection ? GetIndexRecordset(*connection, tableName, databaseName) : nullptr;
    }
    const std::string name = tableNameForSource(tableName);
    auto connection = requireConnection();
    return GetIndexRecordset(*connection, name, catalogOfTable(name, databaseName));
}

// Appends to keyColumns without clearing it, so the caller passes an empty collection. The result
// is true even when no key was found, and failures come as exceptions; the collection's count
// tells whether there is a key.
bool DbAlias::ReadPrimaryKeyByIndexes(const std::string& tableName, automation::Collection& keyColumns) {
    auto connection = requireConnection();
    // The index restrictions are catalogue, schema, index name, index type and table name, so the
    // table has to stand fifth.
    auto rowset = connection->openSchema(ado::adSchemaIndexes, {catalogRestriction(), schemaRestriction(), Variant(),
                                                                Variant(), Variant(automation::UCase(tableName))});
    RowsetCloser closer{*rowset};
    // The rowset lists the columns of every index of the table; the filter leaves those of the
    // primary key.
    rowset->setFilter("PRIMARY_KEY=true");
    // Keeps a composite key in its defined order: rows LINE_NO with 2 and ORDER_ID with 1 are
    // added as ORDER_ID, LINE_NO.
    rowset->setSort("ORDINAL_POSITION");
    if (rowset->recordCount() > 0) rowset->moveFirst();
    for (; !rowset->eof(); rowset->moveNext()) keyColumns.add(rowset->fields().item("COLUMN_NAME").value());
    return true;
}

// Follows the same contract as ReadPrimaryKeyByIndexes, but the provider's key rowset holds key
// columns only, so no filter is needed. Here the table name is the third restriction and the
// position column is called ORDINAL.
bool DbAlias::ReadPrimaryKeyBySchema(const std::string& tableName, automation::Collection& keyColumns) {
    auto connection = requireConnection();
    auto rowset = connection->openSchema(
        ado::adSchemaPrimaryKeys, {catalogRestriction(), schemaRestriction(), Variant(automation::UCase(tableName))});
    RowsetCloser closer{*rowset};
    rowset->setSort("ORDINAL");
    if (rowset->recordCount() > 0) rowset->moveFirst();
    for (; !rowset->eof(); rowset->moveNext()) keyColumns.add(rowset->fields().item("COLUMN_NAME").value());
    return true;
}

// --- the native road: failures, a failure to connect included, go to msg

template <typename Read>
auto DbAlias::nativeRoad(std::string& msg, Read read) -> decltype(read(std::declval<VumoLink&>())) {
    // Text left from an earlier call would otherwise look like a failure of this one.
    msg.clear();
    try {
        // NativeLink is called inside the try block so that a failed connection is reported in msg
        // like a failed read.
        return read(*NativeLink());
    } catch (const automation::EngineError& error) {
        msg = error.description();
    } catch (const std::exception& error) {
        msg = error.what();
    }
    // Reached only after a caught exception: a null recordset or false, depending on what the read
    // returns.
    return {};
}

// The link receives the same msg that nativeRoad fills, so a caller should look at msg as well as
// at the result. Schema and table names are passed on unchanged.
std::shared_ptr<ado::Recordset> DbAlias::GetColumnsByODBC(const std::string& SchemaName, const std::string& tableName,
                                                          std::string& msg) {
    return nativeRoad(msg, [&](VumoLink& link) { return link.GetColumns(SchemaName, tableName, msg); });
}

std::shared_ptr<ado::Recordset> DbAlias::MyGetParametersFromODBC(const std::string& SchemaName,
                                                                 const std::string& procName, std::string& msg) {
    return nativeRoad(msg, [&](VumoLink& link) { return link.GetProcedureColumns(SchemaName, procName, msg); });
}

// ReadPrimaryKey falls back on this with an empty schema name.
std::shared_ptr<ado::Recordset> DbAlias::MyGetPrimaryKeyFromODBC(const std::string& SchemaName,
                                                                 const std::string& tableName, std::string& msg) {
    return nativeRoad(msg, [&](VumoLink& link) { return link.GetPK(SchemaName, tableName, msg); });
}

std::shared_ptr<ado::Recordset> DbAlias::MyGetForeignKeyFromODBC(const std::string& SchemaName,
                                                                 const std::string& tableName, std::string& msg) {
    return nativeRoad(msg, [&](VumoLink& link) { return link.GetFK(SchemaName, tableName, msg); });
}

std::shared_ptr<ado::Recordset> DbAlias::MyGetIndexFromODBC(const std::string& SchemaName, const std::string& tableName,
                                                            std::string& msg) {
    return nativeRoad(msg, [&](VumoLink& link) { return link.GetIndex(SchemaName, tableName, msg); });
}

// False also stands for a call that raised an exception, in which case msg holds its text.
bool DbAlias::MyIsOdbcFunOk(const std::string& OdbcFunName, std::string& msg) {
    return nativeRoad(msg, [&](VumoLink& link) { return link.OdbcFunOk(OdbcFunName, msg); });
}

}  // namespace zelk
