#pragma once
// The rows that a recordset and its clones share, in the order they were delivered.

#include "ado/field_info.h"
#include "ado/recordset_event.h"
#include "automation/variant.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ado {

class Recordset;

struct Row {
    std::vector<automation::Variant> values;
    // The values as read, kept once a read row changes (null while it is unmodified or new).
    std::unique_ptr<std::vector<automation::Variant>> original;
    RecordStatus status = adRecUnmodified;
    std::size_t bookmark = 0;

    bool isDeleted() const { return status == adRecDeleted; }
    const std::vector<automation::Variant>& originalValues() const { return original ? *original : values; }
};

struct RowStore {
    std::vector<FieldInfo> fields;
    // Rows in delivery order, so in rising bookmark order; deleted rows stay until accepted.
    std::vector<std::unique_ptr<Row>> rows;
    std::size_t nextBookmark = 1;
    // Raised whenever rows join or leave, so that each view knows to rebuild itself.
    std::uint64_t version = 1;
    std::vector<Recordset*> views;

    Row& add(std::vector<automation::Variant> values, RecordStatus status);
    void erase(const Row* row);
    Row* find(std::size_t bookmark) const;
};

}  // namespace ado
