/*
 * Reads a database's tables, columns, indexes and foreign keys from the connection's schema
 * rowsets and shapes them into DAO definitions. Reading the fields or indexes of one table first
 * checks that the table exists, so that a wrong name raises an error instead of giving an empty
 * list. A key or index of several columns arrives as several rows, which are folded into one entry
 * by name. Foreign-key rows serve twice, as relations and as the child table's foreign indexes.
 * Nothing is cached: each call opens its rowsets again.
 */
#include "core/catalogues/dao_catalogue.h"

#include "core/catalogues/dao_types.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/schema.h"
#include "automation/engine_error.h"

namespace tarnwick {
namespace {

using automation::Variant;

constexpr std::int32_t kItemNotFound = 3265;
constexpr const char* kDaoSource = "DAO.TableDefs";

std::string text(ado::Recordset& rows, const char* field) { return rows.fields()[field].value().textOrEmpty(); }
// Null counts as false, so a column whose IS_NULLABLE is Null is reported as required.
bool flag(ado::Recordset& rows, const char* field) {
    const Variant value = rows.fields()[field].value();
    return !value.isNull() && value.toBool();
}

// The two rules are independent bits: CASCADE for both gives 0x100 | 0x1000 = 0x1100, and a rule
// other than CASCADE adds nothing.
std::int32_t relationAttributes(ado::Recordset& rows) {
    std::int32_t attributes = 0;
    if (text(rows, "UPDATE_RULE") == "CASCADE") attributes |= dbRelationUpdateCascade;
    if (text(rows, "DELETE_RULE") == "CASCADE") attributes |= dbRelationDeleteCascade;
    return attributes;
}

// The foreign-key rows of the restrictions, one relation per key name, in rowset order.
std::vector<DaoRelation> relationsOf(ado::Connection& database, const std::vector<Variant>& restrictions) {
    auto rows = database.openSchema(ado::adSchemaForeignKeys, restrictions);
    std::vector<DaoRelation> relations;
    for (; !rows->eof(); rows->moveNext()) {
        const std::string name = text(*rows, "FK_NAME");
        // Only the last relation is compared, so the rows of one key must follow each other. A key
        // over two columns gives one relation with two pairs, its tables and rules taken from the
        // first row.
        if (relations.empty() || relations.back().Name != name)
            relations.push_back(
                {name, text(*rows, "PK_TABLE_NAME"), text(*rows, "FK_TABLE_NAME"), relationAttributes(*rows), {}});
        relations.back().Fields.emplace_back(text(*rows, "PK_COLUMN_NAME"), text(*rows, "FK_COLUMN_NAME"));
    }
    return relations;
}

}  // namespace

bool ListsTableOfAttributes(std::int32_t attributes) {
    // The cast gives -2147483648, the form that 0x80000000 takes in a signed 32-bit value.
    return attributes != 2 && attributes != static_cast<std::int32_t>(0x80000000u);
}

std::string ColumnList(const std::vector<std::string>& columns) {
    std::string list;
    // The columns "a" and "b" give "a, b"; no columns give an empty text.
    for (const auto& column : columns) list += (list.empty() ? "" : ", ") + column;
    return list;
}

std::vector<DaoTableDef> DaoCatalogue::tableDefs() const {
    // Restrictions go by position and an empty one restricts nothing; the fourth is the table
    // type.
    auto rows = database_.openSchema(ado::adSchemaTables, {Variant(), Variant(), Variant(), Variant("TABLE")});
    std::vector<DaoTableDef> tables;
    for (; !rows->eof(); rows->moveNext()) tables.push_back({text(*rows, "TABLE_NAME"), 0});
    return tables;
}

void DaoCatalogue::requireTable(const std::string& table) const {
    auto rows = database_.openSchema(ado::adSchemaTables, {Variant(), Variant(), Variant(table), Variant("TABLE")});
    // A view's name is refused too, since only rows of type TABLE are asked for.
    if (rows->eof()) throw automation::EngineError(kItemNotFound, kDaoSource, "Cannot find " + table);
}

std::vector<DaoTableField> DaoCatalogue::fields(const std::string& table) const {
    requireTable(table);
    auto rows = database_.openSchema(ado::adSchemaColumns, {Variant(), Variant(), Variant(table)});
    rows->setSort("ORDINAL_POSITION");
    // Moving to the first row of an empty recordset is an error in ADO, hence the count.
    if (rows->recordCount() > 0) rows->moveFirst();
    std::vector<DaoTableField> fields;
    for (; !rows->eof(); rows->moveNext()) {
        // Null for columns without a character length, which then counts as size 0.
        const Variant size = rows->fields()["CHARACTER_MAXIMUM_LENGTH"].value();
        const ProviderColumn column{static_cast<ado::DataType>(rows->fields()["DATA_TYPE"].value().toInt32()),
                                    size.isNull() ? 0 : static_cast<std::int32_t>(size.toInt64()),
                                    text(*rows, "TYPE_NAME")};
        const bool required = !flag(*rows, "IS_NULLABLE");
        const DaoField field = DaoFieldOf(text(*rows, "COLUMN_NAME"), column, required);
        fields.push_back({field.Name, field.Type, field.Size, field.Required, text(*rows, "COLUMN_DEFAULT")});
    }
    return fields;
}

std::vector<DaoIndex> DaoCatalogue::indexes(const std::string& table) const {
    requireTable(table);
    auto rows =
        database_.openSchema(ado::adSchemaIndexes, {Variant(), Variant(), Variant(), Variant(), Variant(table)});
    std::vector<DaoIndex> indexes;
    for (; !rows->eof(); rows->moveNext()) {
        const std::string name = text(*rows, "INDEX_NAME");
        if (indexes.empty() || indexes.back().Name != name)
            indexes.push_back({name, flag(*rows, "PRIMARY_KEY"), flag(*rows, "UNIQUE"), false, {}});
        indexes.back().Fields.push_back(text(*rows, "COLUMN_NAME"));
    }
    // Appended last, so a table's own indexes keep the leading places.
    for (DaoIndex& foreign : foreignIndexes(table)) indexes.push_back(std::move(foreign));
    return indexes;
}

std::vector<DaoIndex> DaoCatalogue::foreignIndexes(const std::string& table) const {
    std::vector<DaoIndex> indexes;
    // The sixth restriction is the child table, so keys of other tables that refer to this one are
    // left out.
    for (const DaoRelation& relation :
         relationsOf(database_, {Variant(), Variant(), Variant(), Variant(), Variant(), Variant(table)})) {
        DaoIndex index{relation.Name, false, false, true, {}};
        // Each pair holds the primary column first; an index of the child table needs the second.
        for (const auto& [primary, foreign] : relation.Fields) index.Fields.push_back(foreign);
        indexes.push_back(std::move(index));
    }
    return indexes;
}

std::vector<DaoRelation> DaoCatalogue::relations() const { return relationsOf(database_, {}); }

}  // namespace tarnwick
