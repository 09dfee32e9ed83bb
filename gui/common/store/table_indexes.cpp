/*
 * Builds the list of a table's indexes from the engine's index rows, where each row describes one
 * column of one index. The rows are sorted so that those of one index follow one another; the
 * first of them creates the index with its flags, and each named column is then added to it.
 */
#include "common/store/table_indexes.h"

#include "common/framework/engine_runner.h"
#include "common/store/ado_helpers.h"

#include "ado/recordset.h"
#include "zelk/tarnwick.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kDescendingCollation = 2;

// A NULL flag counts as false and is tested before the conversion.
bool isTrue(const automation::Variant& value) { return !value.isNull() && value.toBool(); }

// Closes the rows object on every way out.
struct ClosedOnExit {
    // Refers to the caller's pointer, so it must be declared after that pointer in order to be
    // destroyed before it.
    std::shared_ptr<ado::Recordset>& rows;
    ~ClosedOnExit() { CloseAdoObject(rows); }
};

std::shared_ptr<IndexDef> newIndex(ado::Recordset& rows, const std::string& name) {
    auto index = std::make_shared<IndexDef>();
    // Init resets both flags, so it has to come before they are set.
    index->Init(name);
    index->isPrimaryKey = isTrue(rows.fields()["PRIMARY_KEY"].value());
    index->isUnique = isTrue(rows.fields()["UNIQUE"].value());
    return index;
}

void addColumn(ado::Recordset& rows, IndexDef& index) {
    const automation::Variant column = rows.fields()["COLUMN_NAME"].value();
    // A row without a column name adds no column, but its index stays in the list.
    if (column.isNull()) return;
    const automation::Variant collation = rows.fields()["COLLATION"].value();
    auto field = std::make_shared<IndexField>();
    field->Init(column.toString(), !collation.isNull() && collation.toInt32() == kDescendingCollation);
    index.columns.Add(field, column.toString());
}

}  // namespace

std::shared_ptr<Index_Collection> ReadTableIndexes(EngineRunner& engine, const std::string& aliasName,
                                                   const std::string& tableName) {
    std::shared_ptr<ado::Recordset> rows = engine.call("Reading the indexes", [&](zelk::ITarnwick& tarnwick) {
        return tarnwick.GetDbAlias(aliasName)->GetIndexRst(tableName);
    });
    ClosedOnExit closed{rows};
    // Both ends at once mean that there are no rows; the caller then gets a null pointer, not an
    // empty list.
    if (!rows || (rows->bof() && rows->eof())) return nullptr;
    // The loop adds columns to the index made last, so it needs this order. For A/1, A/2, B/1 the
    // second row finds A listed and adds to it, and the third starts B.
    rows->setSort("INDEX_NAME, ORDINAL_POSITION");
    RewindRecordset(*rows);
    auto indexes = std::make_shared<Index_Collection>();
    std::shared_ptr<IndexDef> current;
    for (; !rows->eof(); rows->moveNext()) {
        const automation::Variant name = rows->fields()["INDEX_NAME"].value();
        if (name.isNull()) continue;
        if (!indexes->Exists(name.toString())) {
            current = newIndex(*rows, name.toString());
            indexes->Add(current, name.toString());
        }
        addColumn(*rows, *current);
    }
    return indexes;
}

}  // namespace tarnwick
