/*
 * Holds the working state of a copy plan: the two aliases, how each of them quotes names, and the
 * target tables with their fields. Choosing an alias reads its quoting through the engine, and the
 * source alias also fills the list of source table names. A table added from the source takes its
 * columns from a cache keyed by table name, which is filled either by one statement per table or
 * ahead of time from the alias's catalogue. A plan read from the store arrives through init2
 * instead. CopyDBInit must run before a plan is reused, since it empties the lists and the cache.
 * The free functions at the end work on one shared plan.
 */
#include "core/copyplan/copy_plan.h"

#include "common/framework/engine_runner.h"
#include "common/framework/shared_procedures.h"
#include "common/store/ado_helpers.h"
#include "common/store/db_infor_store.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "sqltext/dbms_kind.h"
#include "sqltext/identifiers.h"
#include "zelk/db_alias.h"
#include "zelk/tarnwick.h"

#include <algorithm>
#include <map>

namespace tarnwick {

void CopyField::Init(const std::string& dcolumnName, const std::string& scolumName, const std::string& stableName) {
    name = dcolumnName;
    scolumn = scolumName;
    stable = stableName;
}

// The DBMS name takes part in the decision, so the same name may be quoted for one target and left
// bare for another.
std::string NameQuoting::whenNeeded(std::string_view name) const {
    return sqltext::quoteNameWhenNeeded(name, quoteChar, sqltext::dbmsKindOf(dbms));
}

std::string NameQuoting::always(std::string_view name) const { return sqltext::quoteName(name, quoteChar); }

std::string NameQuoting::table(std::string_view name) const {
    return sqltext::quoteQualifiedNameWhenNeeded(name, quoteChar, sqltext::dbmsKindOf(dbms));
}

// Passes the kind Other in place of the alias's own, so the result depends on the quote character
// but not on the DBMS.
std::string NameQuoting::shownTable(std::string_view name) const {
    return sqltext::quoteQualifiedNameWhenNeeded(name, quoteChar, sqltext::DbmsKind::Other);
}

// Both properties are read inside one engine call. An alias that comes back null gives the default
// quoting.
NameQuoting AliasNameQuoting(EngineRunner& engine, const std::string& aliasName) {
    return engine.call("Reading the alias", [&](zelk::ITarnwick& tarnwick) {
        NameQuoting quoting;
        const std::shared_ptr<zelk::IDbAlias> alias = tarnwick.GetDbAlias(aliasName);
        if (!alias) return quoting;
        std::string property = "IDENTIFIER_QUOTE_CHAR";
        // A single blank is kept as it is, since ODBC drivers report it when they do not support
        // quoted identifiers. Other answers are trimmed, so a backtick followed by a blank becomes
        // just the backtick.
        const std::string quote = alias->GetDbProperty(property);
        // a driver that reports no character at all quotes with the standard one
        if (!quote.empty()) quoting.quoteChar = quote == " " ? quote : automation::Trim(quote);
        property = "DBMS Name";
        quoting.dbms = alias->GetDbProperty(property);
        return quoting;
    });
}

// Sets up a one-to-one copy: each source column gets a target column of the same name, in the
// order the source gives them.
void CopyTable::Init(EngineRunner& engine, CopyDatabase& plan, const std::string& stable, bool copyIdx, bool copydt) {
    // A qualified source name becomes a single target name: dbo.Track turns into dbo_Track. The
    // fields still keep the full source name.
    name = automation::Replace(stable, ".", "_");
    copyIndex = copyIdx;
    copyData = copydt;
    const std::shared_ptr<automation::Collection> columns = plan.getSourceTableColumns(engine, stable);
    copyFields.Reserve(static_cast<std::size_t>(copyFields.Count()) + columns->count());
    for (const automation::Variant& column : *columns) {
        auto field = std::make_shared<CopyField>();
        const std::string columnName = column.toString();
        field->Init(columnName, columnName, stable);
        // Fields are keyed by target column name, so a second column with the same key raises an
        // error instead of being dropped.
        if (!copyFields.Add(field, field->name)) automation::raiseRuntimeError(automation::vb_error::kDuplicateKey);
    }
}

// Reads from the row set's current position to its end. The caller has to filter, sort and
// position it first, and still owns it afterwards.
void CopyTable::init2(const std::string& dtable, bool copyIdx, bool copydt, const std::string& filterCon,
                      const std::string& joinCon, ado::Recordset& rst) {
    name = dtable;
    copyIndex = copyIdx;
    copyData = copydt;
    filter = filterCon;
    join = joinCon;
    for (; !rst.eof(); rst.moveNext()) {
        auto field = std::make_shared<CopyField>();
        field->Init(rst.fields()["TGT_COLUMN"].value().toString(), rst.fields()["SRC_COLUMN"].value().toString(),
                    rst.fields()["SRC_TABLE"].value().toString());
        if (!copyFields.Add(field, field->name)) automation::raiseRuntimeError(automation::vb_error::kDuplicateKey);
    }
}

// The quotings, the table names and the cached columns belong to the aliases being cleared, so
// they go with them. The user id is the one value that is set rather than emptied.
void CopyDatabase::CopyDBInit(const std::string& userId) {
    tgtAlias.clear();
    srcAlias.clear();
    desc.clear();
    jname.clear();
    uid = userId;
    isDirty = false;
    sourceQuoting = {};
    targetQuoting = {};
    RemoveAllItems(srcTableNames_);
    RemoveAllItems(columnCache_);
    CopyTables.Clear();
}

std::shared_ptr<automation::Collection> CopyDatabase::GetSourceTables(DbInforStore& tables) const {
    return tables.GetCachedTables(srcAlias);
}

void CopyDatabase::SetSrcDbAlias(DbInforStore& tables, EngineRunner& engine, const std::string& salias) {
    if (salias == srcAlias) return;
    srcAlias = salias;
    ReadSourceAlias(tables, engine);
}

// Both reads come before the list is emptied, so an exception from either leaves the earlier names
// in place. With no table list the names end up empty.
void CopyDatabase::ReadSourceAlias(DbInforStore& tables, EngineRunner& engine) {
    const std::shared_ptr<automation::Collection> names = tables.GetCachedTables(srcAlias);
    sourceQuoting = AliasNameQuoting(engine, srcAlias);
    RemoveAllItems(srcTableNames_);
    if (!names) return;
    srcTableNames_.reserve(names->count());
    for (const automation::Variant& table : *names) {
        const std::string name = table.toString();
        // The name is also the key, so a name listed twice is tested for first and added once.
        if (!srcTableNames_.contains(name)) srcTableNames_.add(automation::Variant(name), name);
    }
}

void CopyDatabase::SetTgtDbAlias(DbInforStore& tables, EngineRunner& engine, const std::string& talias) {
    if (talias == tgtAlias) return;
    tgtAlias = talias;
    tables.GetCachedTables(tgtAlias);
    targetQuoting = AliasNameQuoting(engine, tgtAlias);
}

// A cached table is answered without going to the engine; otherwise the names are read, cached and
// returned. The caller gets the cached collection itself, so changing it would change later
// answers.
std::shared_ptr<automation::Collection> CopyDatabase::getSourceTableColumns(EngineRunner& engine,
                                                                            const std::string& tbl) {
    if (CollectionHasKey(columnCache_, tbl)) return columnCache_.item(tbl).object<automation::Collection>();
    // The condition is never true, so the statement brings back no rows, only the field list that
    // is wanted here.
    std::string statement = "select * from [" + srcAlias + "]." + sourceQuoting.table(tbl) + " where 1=2";
    auto columns = std::make_shared<automation::Collection>();
    engine.run("Reading the columns", [&](zelk::ITarnwick& tarnwick) {
        std::shared_ptr<ado::Recordset> rows = tarnwick.SQLRead(statement);
        if (!rows) return;
        try {
            columns->reserve(rows->fields().count());
            for (std::size_t i = 0; i < rows->fields().count(); ++i)
                columns->add(automation::Variant(rows->fields().item(i).name()));
        } catch (...) {  // any failure is raised again after this
            CloseAdoObject(rows);
            throw;
        }
        CloseAdoObject(rows);
    });
    // Reached only when the read raised nothing, so a failed read is not cached and the next call
    // tries again.
    columnCache_.add(automation::Variant(columns), tbl);
    return columns;
}

namespace {

// The columns of one table as the catalogue lists them, under the name compared without
// regard to case.
struct CatalogueTable {
    std::string name;
    std::string schema;
    // Set when two different tables fall under one key, such as Track and TRACK, or the same name
    // in two schemas; their columns are then mixed in one list and must not be used.
    bool ambiguous = false;
    std::vector<std::pair<std::int64_t, std::string>> columns;  // ordinal, name
};

// Groups the catalogue's rows by upper-cased table name. TABLE_SCHEMA may be absent and then
// counts as empty; the other three fields are needed.
std::map<std::string, CatalogueTable> catalogueTables(ado::Recordset& rows) {
    std::map<std::string, CatalogueTable> tables;
    ado::Fields& fields = rows.fields();
    const int schemaField = fields.indexOf("TABLE_SCHEMA");
    const auto tableField = static_cast<std::size_t>(fields.indexOf("TABLE_NAME"));
    const auto columnField = static_cast<std::size_t>(fields.indexOf("COLUMN_NAME"));
    const auto ordinalField = static_cast<std::size_t>(fields.indexOf("ORDINAL_POSITION"));
    // A catalogue lists a table's columns one after the other: the table is looked up when the
    // name or schema changes, not for every column.
    std::string name;
    std::string schema;
    CatalogueTable* table = nullptr;
    for (; !rows.eof(); rows.moveNext()) {
        std::string rowName = fields.item(tableField).value().textOrEmpty();
        std::string rowSchema =
            schemaField < 0 ? std::string() : fields.item(static_cast<std::size_t>(schemaField)).value().textOrEmpty();
        if (!table || rowName != name || rowSchema != schema) {
            name = std::move(rowName);
            schema = std::move(rowSchema);
            auto [at, added] = tables.try_emplace(automation::UCase(name));
            // The pointer stays valid while further tables are added, because a std::map does not
            // move its entries.
            table = &at->second;
            if (added) {
                table->name = name;
                table->schema = schema;
            } else if (table->name != name || table->schema != schema) {
                table->ambiguous = true;
            }
        }
        const automation::Variant ordinal = fields.item(ordinalField).value();
        // A null ordinal counts as 0. If all are null, the later sort finds nothing to change and
        // the catalogue's order stands.
        table->columns.emplace_back(ordinal.isNull() ? 0 : ordinal.toInt64(),
                                    fields.item(columnField).value().textOrEmpty());
    }
    return tables;
}

}  // namespace

// Fills the column cache for several tables from one catalogue read. It is only a shortcut: a
// table it leaves out is read by getSourceTableColumns when its columns are asked for.
void CopyDatabase::ReadSourceColumns(EngineRunner& engine, const std::vector<std::string>& tables) {
    std::vector<std::string> missing;
    // Names with a dot are left out because the catalogue map is keyed by the bare table name.
    for (const std::string& table : tables)
        if (table.find('.') == std::string::npos && !CollectionHasKey(columnCache_, table)) missing.push_back(table);
    // For a single table its own statement is cheaper than reading the columns of all tables.
    if (missing.size() < 2) return;
    std::map<std::string, CatalogueTable> catalogue;
    try {
        engine.run("Reading the columns", [&](zelk::ITarnwick& tarnwick) {
            const std::shared_ptr<zelk::IDbAlias> alias = tarnwick.GetDbAlias(srcAlias);
            if (!alias) return;
            std::shared_ptr<ado::Recordset> rows = alias->GetColumnsOfAllTables();
            if (!rows) return;
            try {
                catalogue = catalogueTables(*rows);
            } catch (...) {  // any failure is raised again after this
                CloseAdoObject(rows);
                throw;
            }
            CloseAdoObject(rows);
        });
    } catch (const std::exception&) {
        // The alias has no catalogue to read this way: each table is read by its own statement.
        return;
    }
    columnCache_.reserve(columnCache_.count() + missing.size());
    for (const std::string& table : missing) {
        const auto found = catalogue.find(automation::UCase(table));
        // An ambiguous or unlisted table stays out of the cache, so its own statement decides
        // which table is meant.
        if (found == catalogue.end() || found->second.ambiguous) continue;
        std::vector<std::pair<std::int64_t, std::string>>& listed = found->second.columns;
        const auto byOrdinal = [](const auto& a, const auto& b) { return a.first < b.first; };
        // most catalogues list a table's columns in order already: no sort, and no sort's buffer
        if (!std::is_sorted(listed.begin(), listed.end(), byOrdinal))
            std::stable_sort(listed.begin(), listed.end(), byOrdinal);
        auto columns = std::make_shared<automation::Collection>();
        columns->reserve(listed.size());
        for (auto& column : listed) columns->add(automation::Variant(std::move(column.second)));
        columnCache_.add(automation::Variant(columns), table);
    }
}

// Needed before a loaded plan runs, because loading sets the aliases but not their quoting. An
// empty alias is passed over and keeps the quoting it has.
void CopyDatabase::ReadQuoting(EngineRunner& engine) {
    if (!srcAlias.empty()) sourceQuoting = AliasNameQuoting(engine, srcAlias);
    if (!tgtAlias.empty()) targetQuoting = AliasNameQuoting(engine, tgtAlias);
}

// Made on the first call and kept until the program ends; the functions below all work on this one
// plan.
CopyDatabase& CopyJob() {
    static CopyDatabase job;
    return job;
}

void InitCopyDB(const std::string& uid) { CopyJob().CopyDBInit(uid); }

std::shared_ptr<automation::Collection> GetSourceColumns(EngineRunner& engine, const std::string& tbl) {
    return CopyJob().getSourceTableColumns(engine, tbl);
}

bool CopyListEmpty() { return CopyJob().CopyTables.Count() == 0; }

// In ADO, closing a recordset that is not open is an error, hence the test.
void CloseRecordsetIfOpen(const std::shared_ptr<ado::Recordset>& rs) {
    if (ado::isOpen(rs)) rs->close();
}

// An empty ADO recordset has both bof and eof set, and moving to its first row would raise an
// error; a null pointer is passed over too.
void MoveFirstIfNotBof(const std::shared_ptr<ado::Recordset>& rs) {
    if (rs && !rs->bof()) rs->moveFirst();
}

}  // namespace tarnwick
