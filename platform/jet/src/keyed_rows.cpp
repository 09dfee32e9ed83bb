/*
 * Keeps rows in a vector and maps their integer key values to row positions, so a probe gets
 * positions to pass to row().
 */
#include "keyed_rows.h"

#include <functional>

namespace jet {

KeyedRows::KeyedRows(std::vector<int> keyColumns) : keyColumns_(std::move(keyColumns)) {}

std::size_t KeyedRows::KeyHash::operator()(const IntegerKey& key) const noexcept {
    std::size_t hash = key.size();
    for (const sqlite3_int64 value : key)
        hash ^= std::hash<sqlite3_int64>{}(value) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    return hash;
}

void KeyedRows::add(std::vector<CellValue> row) {
    IntegerKey key;
    key.reserve(keyColumns_.size());
    for (const int column : keyColumns_) {
        // The row is dropped before any member changes, so the size, the byte count and the index
        // stay in step.
        const auto* value = std::get_if<sqlite3_int64>(&row[static_cast<std::size_t>(column)]);
        if (!value) return;
        key.push_back(*value);
    }
    bytes_ += sizeof(CellValue) * row.size() + 4 * sizeof(std::size_t);
    for (const CellValue& cell : row)
        if (const auto* text = std::get_if<std::string>(&cell)) bytes_ += text->capacity();
    // The position is taken before the row is appended, so it is the row's own.
    index_[std::move(key)].push_back(rows_.size());
    rows_.push_back(std::move(row));
}

// The span views the index's own vector, so a later add may invalidate it.
std::span<const std::size_t> KeyedRows::rowsWith(const IntegerKey& key) const {
    const auto found = index_.find(key);
    if (found == index_.end()) return {};
    return found->second;
}

}  // namespace jet
