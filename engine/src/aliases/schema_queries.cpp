/*
 * Answers questions about one table by opening the catalogue rowsets of its connection and reading
 * them into Collections. A request splits the table name, restricts the columns or indexes schema
 * with its parts, then filters, sorts and walks the rows that come back. The two key readers and
 * the columns rowset turn a standard exception into a null pointer, while the other index
 * functions let it reach the caller. Nothing is remembered between calls, so each one queries the
 * catalogue again.
 */
#include "aliases/schema_queries.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "storage/result_helpers.h"
#include "zelk/engine_errors.h"
#include "zelk/text_values.h"

#include <vector>

namespace zelk {
namespace {

using automation::Variant;

// Both parts are Variants so that they can go straight into the restriction list of openSchema,
// where an Empty value leaves its column unrestricted.
struct TableName {
    Variant schema;  // Empty when the name has none
    Variant table;
};

// Only the first dot divides: "sales.orders" gives schema "sales" and table "orders", while
// "a.b.c" gives schema "a" and table "b.c".
TableName splitName(const std::string& name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) return {Variant(), Variant(name)};
    return {Variant(name.substr(0, dot)), Variant(name.substr(dot + 1))};
}

// An empty text would be a restriction of its own, so no database name has to become an Empty
// Variant.
Variant catalogOf(const std::string& databaseName) { return databaseName.empty() ? Variant() : Variant(databaseName); }

// Null is tested before the conversion, so a flag the driver leaves unset counts as false.
bool isTrue(const ado::Field& field) {
    const Variant value = field.value();
    return !value.isNull() && value.toBool();
}

// A filter that compares a text field with a value (quotes doubled).
std::string textFilter(const std::string& field, const std::string& value) { return field + "=" + TextLiteral(value); }

// Reads from the current row and leaves the rowset at its end; the caller must position or filter
// it first.
void addColumnNames(ado::Recordset& rowset, automation::Collection& names) {
    for (; !rowset.eof(); rowset.moveNext()) names.add(rowset.fields().item("COLUMN_NAME").value());
}

// The rows of one unique index: the first unique index's name, then all its rows.
void addFirstUniqueIndex(ado::Recordset& rowset, automation::Collection& names) {
    const std::string first = rowset.fields().item("INDEX_NAME").value().textOrEmpty();
    for (; !rowset.eof(); rowset.moveNext()) {
        if (rowset.fields().item("INDEX_NAME").value().textOrEmpty() != first) {
            // The index's rows are spread among the others' by ordinal: take them by name.
            rowset.setFilter(textFilter("INDEX_NAME", first));
            // The filter starts again at the index's first row, so names gathered before it would
            // appear twice. With rows A1, B1, A2, the loop has added A1 when it meets B1; it
            // clears that and reads A1 and A2.
            names.clear();
            addColumnNames(rowset, names);
            return;
        }
        names.add(rowset.fields().item("COLUMN_NAME").value());
    }
}

}  // namespace

std::shared_ptr<ado::Recordset> OpenIndexSchema(ado::Connection& connection, const std::string& name,
                                                const std::string& databaseName) {
    const TableName split = splitName(name);
    // The indexes schema takes the table as its fifth restriction; the index name and type before
    // it stay open so that all indexes of the table are returned.
    return connection.openSchema(ado::adSchemaIndexes,
                                 {catalogOf(databaseName), split.schema, Variant(), Variant(), split.table});
}

std::shared_ptr<ado::Recordset> GetSchemaColumns(ado::Connection& connection, const std::string& name,
                                                 const std::string& databaseName) {
    try {
        const TableName split = splitName(name);
        // Here the table is the third restriction, unlike in the index schema.
        return connection.openSchema(ado::adSchemaColumns, {catalogOf(databaseName), split.schema, split.table});
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<automation::Collection> GetKeyColumnsFromIndexes(ado::Connection& connection, const std::string& name,
                                                                 const std::string& databaseName) {
    try {
        OpenRowset rowset(OpenIndexSchema(connection, name, databaseName));
        rowset->setSort("ORDINAL_POSITION");
        auto names = std::make_shared<automation::Collection>();
        // The first filter with rows wins and the sets are never merged. Each filter replaces the
        // one before, while the sort by ordinal stays, so a composite key comes out in key order.
        for (const char* filter : {"PRIMARY_KEY=true", "INDEX_NAME='Primarykey'"}) {
            rowset->setFilter(filter);
            if (rowset->eof()) continue;
            addColumnNames(*rowset, *names);
            return names;
        }
        // Several indexes can pass this filter, so the helper keeps to one of them.
        rowset->setFilter("UNIQUE=true");
        if (!rowset->eof()) addFirstUniqueIndex(*rowset, *names);
        return names;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<automation::Collection> GetKeyCandidateColumns(ado::Connection& connection, const std::string& name,
                                                               const std::string& databaseName) {
    try {
        auto names = std::make_shared<automation::Collection>();
        // Names are compared without case and the first spelling stays: "ID" from an index keeps a
        // later "id" from the table out.
        auto addOnce = [&](const Variant& column) {
            const std::string text = column.textOrEmpty();
            for (const auto& known : *names)
                if (automation::equalsNoCase(known.textOrEmpty(), text)) return;
            names->add(column);
        };
        {
            OpenRowset rowset(OpenIndexSchema(connection, name, databaseName));
            rowset->setSort("ORDINAL_POSITION");
            for (const char* filter : {"PRIMARY_KEY=true", "UNIQUE=true"}) {
                rowset->setFilter(filter);
                for (; !rowset->eof(); rowset->moveNext()) addOnce(rowset->fields().item("COLUMN_NAME").value());
            }
        }
        // The condition is false for every row, so the query yields just the field descriptions.
        OpenRowset shape(connection.execute("SELECT * FROM " + name + " WHERE 1=2"));
        for (const auto& field : shape->fields())
            if ((field.attributes() & (ado::adFldIsNullable | ado::adFldMayBeNull)) == 0)
                addOnce(Variant(field.name()));
        return names;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<automation::Collection> GetIndexList(ado::Connection& connection, const std::string& name,
                                                     const std::string& databaseName) {
    OpenRowset rowset(OpenIndexSchema(connection, name, databaseName));
    rowset->setSort("INDEX_NAME");
    if (rowset->recordCount() > 0) rowset->moveFirst();
    auto indexes = std::make_shared<automation::Collection>();
    for (; !rowset->eof(); rowset->moveNext()) {
        const Variant indexName = rowset->fields().item("INDEX_NAME").value();
        // A row without an index name describes no index that could be listed.
        if (indexName.isNull()) continue;
        const std::string key = indexName.toString();
        // An index has one row per column; its first row supplies the flags and the others are
        // skipped. A unique primary key "PK" over two columns gives the single entry "PK PU".
        if (indexes->contains(key)) continue;
        std::string flags;
        if (isTrue(rowset->fields().item("PRIMARY_KEY"))) flags += "P";
        if (isTrue(rowset->fields().item("UNIQUE"))) flags += "U";
        indexes->add(Variant(key + " " + flags), key);
    }
    return indexes;
}

std::shared_ptr<ado::Recordset> GetIndexRecordset(ado::Connection& connection, const std::string& name,
                                                  const std::string& databaseName) {
    return OpenIndexSchema(connection, name, databaseName);
}

std::shared_ptr<automation::Collection> GetIndexColumnList(ado::Connection& connection, const std::string& name,
                                                           const std::string& indexName,
                                                           const std::string& databaseName) {
    OpenRowset rowset(OpenIndexSchema(connection, name, databaseName));
    rowset->setFilter(textFilter("INDEX_NAME", indexName));
    rowset->setSort("ORDINAL_POSITION");
    auto names = std::make_shared<automation::Collection>();
    // An empty rowset has no first row to move to; an unknown index name therefore gives an empty
    // Collection.
    if (rowset->recordCount() > 0) rowset->moveFirst();
    addColumnNames(*rowset, *names);
    return names;
}

}  // namespace zelk
