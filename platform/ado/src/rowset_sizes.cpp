/*
 * Counts and lists rows kept either as plain vectors or packed, and widens text and binary fields
 * to fit their values. fitSizesToValues() measures the plain rows only; whoever packs rows keeps
 * the longest lengths and calls fitSizeToLongest() with them.
 */
#include "rowset_sizes.h"

#include "packed_rows.h"

#include <algorithm>
#include <climits>

namespace ado {

std::size_t Rowset::rowCount() const { return rows.size() + (packed ? packed->size() : 0); }

std::vector<RowValues> Rowset::rowValues() const {
    // Plain rows come first, then the packed ones.
    std::vector<RowValues> values = rows;
    if (packed) packed->forEachRecord([&](const void* record) { values.push_back(packed->values(record)); });
    return values;
}

namespace {

std::size_t longestValue(const Rowset& rowset, std::size_t column) {
    std::size_t longest = 0;
    for (const auto& row : rowset.rows) longest = std::max(longest, valueLength(row[column]));
    return longest;
}

}  // namespace

std::size_t valueLength(const automation::Variant& value) {
    if (const auto* bytes = value.bytesValue()) return bytes->size();
    if (const auto* text = value.stringValue()) return text->size();
    return 0;
}

void fitSizeToLongest(FieldInfo& field, std::size_t longest, std::int32_t minimum) {
    if ((!isTextType(field.type) && !isBinaryType(field.type)) || field.isLong() || isLongType(field.type)) return;
    // Sizes only grow: 40 with a longest value of 300 and a minimum of 128 becomes 300. The length
    // is capped before the cast so that it cannot overflow.
    field.definedSize =
        std::max({field.definedSize, static_cast<std::int32_t>(std::min<std::size_t>(longest, INT_MAX)), minimum});
}

void fitSizesToValues(Rowset& rowset, std::int32_t minimum) {
    for (std::size_t i = 0; i < rowset.fields.size(); ++i) {
        FieldInfo& field = rowset.fields[i];
        // The same test as in fitSizeToLongest(), made here to spare a scan of the column.
        if ((!isTextType(field.type) && !isBinaryType(field.type)) || field.isLong() || isLongType(field.type))
            continue;
        fitSizeToLongest(field, longestValue(rowset, i), minimum);
    }
}

}  // namespace ado
