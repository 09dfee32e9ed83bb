/*
 * Keeps staged columns in an ordered vector and finds them by scanning for a lower-cased name.
 * Both ways of adding a row run check before they touch the vector, so a refused name changes
 * nothing.
 */
#include "copydb/staged_columns.h"

#include "automation/vb_text.h"

#include <algorithm>

namespace tarnwick {

std::string StagedColumns::keyOf(const std::string& name) { return automation::LCase(name); }

bool StagedColumns::validName(const std::string& name) {
    if (automation::Trim(name).empty()) return false;
    // Without the cast, a byte such as 0xC3 would be negative where char is signed, and would
    // count as a control character.
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; });
}

int StagedColumns::find(const std::string& name) const {
    const std::string key = keyOf(name);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (keyOf(rows_[i].name) == key) return static_cast<int>(i);
    return -1;
}

void StagedColumns::check(const std::string& name) const {
    if (!validName(name)) throw InvalidColumnName();
    if (has(name)) throw std::invalid_argument(name + " is already used as target column name.");
}

void StagedColumns::append(StagedColumn row) {
    check(row.name);
    rows_.push_back(std::move(row));
}

void StagedColumns::insertAt(int position, StagedColumn row) {
    check(row.name);
    // Position -1 inserts at the front, and 9 among three rows at the end.
    rows_.insert(rows_.begin() + std::clamp(position, 0, static_cast<int>(rows_.size())), std::move(row));
}

void StagedColumns::removeAt(int position) {
    // Positions out of range are ignored, including the -1 that find returns.
    if (position >= 0 && position < static_cast<int>(rows_.size())) rows_.erase(rows_.begin() + position);
}

}  // namespace tarnwick
