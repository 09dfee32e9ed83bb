// JetDB's catalogue: tables, columns, keys, indexes, nullability and relations.

#include "core/catalogues/jet_db.h"

#include "core/catalogues/dao_catalogue.h"
#include "core/catalogues/dao_recordset.h"
#include "core/catalogues/jet_db_calls.h"
#include "core/catalogues/jet_text_recordset.h"

#include "ado/connection.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"

namespace tarnwick {
namespace {

using automation::Variant;

// Carried by the error that GetRelation throws for a name it cannot find.
constexpr std::int32_t kItemNotFound = 3265;

// One key as a line of text: an index PK1 over id and line gives "PK1: id, line". GetPrimaryKey
// returns a single such line, GetForeignKey joins several.
std::string keyText(const DaoIndex& index) { return index.Name + ": " + ColumnList(index.Fields); }

// The CR LF goes before each line but the first, so the text never ends in a line break: "a" and
// "b" give "a", CR LF, "b", and an empty list gives "".
std::string joinedLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) joined += (i > 0 ? automation::vbCrLf : "") + lines[i];
    return joined;
}

// The first entry for a column wins, and a later call with the same name changes nothing.
// GetFieldNullability relies on this when it adds index columns before the table's own fields.
void addNullability(automation::Collection& columns, const std::string& name, bool notNull) {
    if (!columns.contains(name)) columns.add(Variant(name + ": " + (notNull ? "NOT NULL" : "NULL")), name);
}

// Tells a statement from a table name, whatever the case of the letters. The blank after the word
// is part of the test: " select * from t" is a statement, while a table called Selection is still
// a table name.
bool isStatement(const std::string& text) {
    const std::string upper = automation::UCase(automation::Trim(text));
    return upper.size() >= 7 && upper.starts_with("SELECT ");
}

}  // namespace

std::shared_ptr<automation::Collection> JetDB::GetTableList(std::string& msg) {
    return guarded(msg, [&]() -> std::shared_ptr<automation::Collection> {
        // CheckReady has written its message into msg by now, and guarded leaves msg alone when
        // the read returns normally, so the caller gets the reason together with the empty result.
        // The other members here use the same pattern.
        if (!CheckReady(msg)) return nullptr;
        auto names = std::make_shared<automation::Collection>();
        for (const DaoTableDef& table : DaoCatalogue(*database_).tableDefs())
            if (ListsTableOfAttributes(table.Attributes)) names->add(Variant(table.Name));
        return names;
    });
}

std::shared_ptr<ado::Recordset> JetDB::GetColumns(const std::string& tableName, std::string& msg) {
    return guarded(msg, [&]() -> std::shared_ptr<ado::Recordset> {
        if (!CheckReady(msg)) return nullptr;
        // The heading fixes the number and order of the cells: seven names here, seven texts in
        // each addRow below. A new column has to be added in both places at the same position.
        JetTextRecordset columns("Name|Type|Size|Required|DefaultValue|ValidationText|ValidationRule");
        // a SQLite file keeps no validation rule nor text: the rule's cell stays Null
        for (const DaoTableField& field : DaoCatalogue(*database_).fields(tableName))
            columns.addRow({field.Name, DaoTypeName(field.Type), std::to_string(field.Size),
                            field.Required ? "True" : "False", field.DefaultValue, "", ""});
        return columns.take();
    });
}

std::string JetDB::GetPrimaryKey(const std::string& tableName, std::string& msg) {
    return guarded(msg, [&]() -> std::string {
        if (!CheckReady(msg)) return "";
        // Stops at the first primary index. The result "" can mean a table without a primary key
        // or a failure; only msg tells them apart, being empty in the first case.
        for (const DaoIndex& index : DaoCatalogue(*database_).indexes(tableName))
            if (index.Primary) return keyText(index);
        return "";
    });
}

std::string JetDB::GetForeignKey(const std::string& tableName, std::string& msg) {
    return guarded(msg, [&]() -> std::string {
        if (!CheckReady(msg)) return "";
        std::vector<std::string> lines;
        for (const DaoIndex& index : DaoCatalogue(*database_).indexes(tableName))
            if (index.Foreign) lines.push_back(keyText(index));
        // A table without foreign indexes gives "" with an empty msg, as joinedLines makes nothing
        // of an empty list.
        return joinedLines(lines);
    });
}

std::shared_ptr<ado::Recordset> JetDB::GetPkFk(const std::string& tableName, std::string& msg) {
    return guarded(msg, [&]() -> std::shared_ptr<ado::Recordset> {
        if (!CheckReady(msg)) return nullptr;
        // Read once and walked twice, so that the PK row comes before the FK rows whatever order
        // the catalogue lists them in. Plain and unique indexes match neither pass and are left
        // out.
        const auto indexes = DaoCatalogue(*database_).indexes(tableName);
        JetTextRecordset keys("Name|Type|Columns");
        for (const DaoIndex& index : indexes)
            if (index.Primary) keys.addRow({index.Name, "PK", ColumnList(index.Fields)});
        for (const DaoIndex& index : indexes)
            if (index.Foreign) keys.addRow({index.Name, "FK", ColumnList(index.Fields)});
        return keys.take();
    });
}

std::shared_ptr<ado::Recordset> JetDB::GetIndex(const std::string& tableName, std::string& msg) {
    return guarded(msg, [&]() -> std::shared_ptr<ado::Recordset> {
        if (!CheckReady(msg)) return nullptr;
        JetTextRecordset indexes("Name|Type|Columns");
        for (const DaoIndex& index : DaoCatalogue(*database_).indexes(tableName)) {
            // Tested before the type is chosen, so a foreign index is left out even when it is
            // unique as well; GetPkFk and GetForeignKey are the ones that list it.
            if (index.Foreign) continue;
            // Primary is asked before Unique: an index with both flags is shown as "Primary Key",
            // and one with neither gets an empty type.
            const char* type = index.Primary ? "Primary Key" : index.Unique ? "Unique" : "";
            indexes.addRow({index.Name, type, ColumnList(index.Fields)});
        }
        return indexes.take();
    });
}

std::shared_ptr<automation::Collection> JetDB::GetFieldNullability(const std::string& tableName, std::string& msg) {
    return guarded(msg, [&]() -> std::shared_ptr<automation::Collection> {
        if (!CheckReady(msg)) return nullptr;
        auto columns = std::make_shared<automation::Collection>();
        if (isStatement(tableName)) {
            // Only the field descriptions of the opened statement are used, not its rows. When two
            // result columns share a name, the first one decides the entry.
            for (const DaoField& field : OpenDaoRecordset(*database_, tableName).fields)
                addNullability(*columns, field.Name, field.Required);
            return columns;
        }
        DaoCatalogue catalogue(*database_);
        // This pass has to run before the one over the fields. A column "code" that the table lets
        // be null but that has a unique index is entered here as "code: NOT NULL", and the later
        // "code: NULL" is then ignored. A column in several indexes is entered once.
        for (const DaoIndex& index : catalogue.indexes(tableName))
            if (index.Primary || index.Unique)
                for (const std::string& column : index.Fields) addNullability(*columns, column, true);
        // Adds the columns that no primary or unique index covers, in the order of the catalogue,
        // each with its own Required flag.
        for (const DaoTableField& field : catalogue.fields(tableName))
            addNullability(*columns, field.Name, field.Required);
        return columns;
    });
}

std::string JetDB::FindSourceTable(const std::string& tname, std::string& msg) {
    return guarded(msg, [&]() -> std::string {
        if (!CheckReady(msg)) return "";
        // Called only for the error it may raise, which guarded turns into msg; nothing is taken
        // from its result.
        DaoCatalogue(*database_).requireTable(tname);
        return "";  // a SQLite file holds no linked tables: no table has a source of its own
    });
}

std::shared_ptr<automation::Collection> JetDB::GetRelationList(std::string& msg) {
    return guarded(msg, [&]() -> std::shared_ptr<automation::Collection> {
        if (!CheckReady(msg)) return nullptr;
        auto names = std::make_shared<automation::Collection>();
        for (const DaoRelation& relation : DaoCatalogue(*database_).relations()) names->add(Variant(relation.Name));
        return names;
    });
}

bool JetDB::GetRelation(const std::string& relName, std::string& props, std::string& flds, std::string& msg) {
    // No guarded here, so errors raised below reach the caller as exceptions and callers need a
    // handler as well as a look at msg. When this returns False or an error is thrown before a
    // match, props and flds keep what the caller had in them.
    if (!CheckReady(msg)) return false;
    for (const DaoRelation& relation : DaoCatalogue(*database_).relations()) {
        if (!automation::equalsNoCase(relation.Name, relName)) continue;
        props = GetProperties({{"Name", Variant(relation.Name)},
                               {"Table", Variant(relation.Table)},
                               {"ForeignTable", Variant(relation.ForeignTable)},
                               {"Attributes", Variant(relation.Attributes)}});
        std::vector<DaoRelationField> fields;
        // Both sides of each column pair are copied, but GetFieldNames writes only Name, the
        // primary table's column.
        for (const auto& [primary, foreign] : relation.Fields) fields.push_back({primary, foreign});
        flds = GetFieldNames(fields);
        return true;
    }
    // Reached when the loop finds no match, which includes a database without relations.
    throw automation::EngineError(kItemNotFound, "DAO.Relations", "Item not found in this collection.");
}

std::string JetDB::GetProperties(const std::vector<DaoProperty>& prps) {
    std::vector<std::string> lines;
    // A Null value is written as nothing after the colon, "Table: " for instance, so the property
    // still has its line.
    for (const DaoProperty& property : prps)
        lines.push_back(property.Name + ": " + (property.Value.isNull() ? "" : property.Value.toString()));
    return joinedLines(lines);
}

std::string JetDB::GetFieldNames(const std::vector<DaoRelationField>& flds) {
    std::vector<std::string> lines;
    for (const DaoRelationField& field : flds) lines.push_back(field.Name);
    return joinedLines(lines);
}

}  // namespace tarnwick
