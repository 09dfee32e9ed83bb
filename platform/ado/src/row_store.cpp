#include "row_store.h"

#include <algorithm>

namespace ado {

Row& RowStore::add(std::vector<automation::Variant> values, RecordStatus status) {
    auto row = std::make_unique<Row>();
    row->values = std::move(values);
    row->status = status;
    row->bookmark = nextBookmark++;
    rows.push_back(std::move(row));
    ++version;
    return *rows.back();
}

void RowStore::erase(const Row* row) {
    auto it = std::find_if(rows.begin(), rows.end(), [row](const auto& held) { return held.get() == row; });
    if (it != rows.end()) {
        rows.erase(it);
        ++version;
    }
}

Row* RowStore::find(std::size_t bookmark) const {
    auto it = std::lower_bound(rows.begin(), rows.end(), bookmark,
                               [](const auto& row, std::size_t wanted) { return row->bookmark < wanted; });
    return it != rows.end() && (*it)->bookmark == bookmark ? it->get() : nullptr;
}

}  // namespace ado
