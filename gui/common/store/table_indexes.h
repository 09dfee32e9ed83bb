#pragma once
// The indexes of a table as the copy-database wizard plans them: each index (IndexDef) with
// its flags and its columns (IndexField) in position order, in keyed lists.

#include "common/helpers/keyed_list.h"

#include "automation/variant.h"

#include <memory>
#include <string>

namespace tarnwick {

class EngineRunner;

// One column of an index.
struct IndexField {
    automation::Variant name;  // the column name, as text
    bool isDesc = false;

    void Init(const std::string& columnName, bool descending) {
        name = automation::Variant(columnName);
        isDesc = descending;
    }
};
using IndexField_Collection = KeyedList<IndexField>;

// One index of a table.
struct IndexDef {
    std::string name;
    bool isUnique = false;
    bool isPrimaryKey = false;
    IndexField_Collection columns;

    void Init(const std::string& indexName) {
        name = indexName;
        isUnique = false;
        isPrimaryKey = false;
    }
};
using Index_Collection = KeyedList<IndexDef>;

// The indexes of a table of the alias, read on the engine thread from the alias's index rows;
// none when the table has none. Errors reach the caller.
std::shared_ptr<Index_Collection> ReadTableIndexes(EngineRunner& engine, const std::string& aliasName,
                                                   const std::string& tableName);

}  // namespace tarnwick
