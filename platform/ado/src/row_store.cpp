/*
 * Holds the rows in delivery order and lets their values wait in a source until they are used.
 * Added rows pass through newRow(), which gives them a fixed address and a rising bookmark; find()
 * depends on that order. Rows point to their sources without owning them, so the store must keep
 * each source as long as a row waits in it.
 */
#include "row_store.h"

#include "packed_rows.h"

#include <algorithm>

namespace ado {

Row& RowStore::newRow(RecordStatus status) {
    // A block is never filled beyond its reserved room, so pointers to its rows stay valid: the
    // 4097th row opens a second block.
    if (blocks_.empty() || blocks_.back().size() == kBlockSize) blocks_.emplace_back().reserve(kBlockSize);
    Row& row = blocks_.back().emplace_back();
    row.status = status;
    row.bookmark = nextBookmark++;
    if (status == adRecDeleted) ++deletedRows;
    rows.push_back(&row);
    ++version;
    return row;
}

Row& RowStore::add(std::vector<automation::Variant> values, RecordStatus status) {
    Row& row = newRow(status);
    row.setValues(std::move(values));
    return row;
}

Row& RowStore::addLoaded(std::vector<automation::Variant> values) {
    const bool packs = std::none_of(values.begin(), values.end(), [](const automation::Variant& value) {
        return value.type() == automation::VarType::Object;
    });
    // Rows that cannot be packed, for an object or a differing number of values, hold their
    // Variants themselves.
    if (!packs || values.size() != fields.size()) return add(std::move(values), adRecUnmodified);
    if (!loaded_) {
        loaded_ = std::make_shared<PackedRows>(fields.size());
        packedSources.push_back(loaded_);
    }
    return addLazy(*loaded_, loaded_->append(values));
}

void RowStore::addPacked(std::shared_ptr<const PackedRows> packed) {
    rows.reserve(rows.size() + packed->size());
    packed->forEachRecord([&](const void* record) {
        Row& row = newRow(adRecUnmodified);
        row.lazySource = packed.get();
        row.lazyItem = record;
    });
    // Moving the pointer leaves the object where it is, so the addresses given to the rows above
    // stay right.
    packedSources.push_back(std::move(packed));
}

Row& RowStore::addLazy(const LazyRowSource& source, const void* item) {
    Row& row = newRow(adRecUnmodified);
    row.lazySource = &source;
    row.lazyItem = item;
    return row;
}

void RowStore::markDeleted(Row& row) {
    // Returning early keeps a row from being counted twice in deletedRows.
    if (row.isDeleted()) return;
    row.status = adRecDeleted;
    ++deletedRows;
    ++version;
}

void RowStore::erase(const Row* row) {
    auto it = std::find(rows.begin(), rows.end(), row);
    if (it == rows.end()) return;
    if (row->isDeleted()) --deletedRows;
    (*it)->setValues({});  // its memory goes with the store; its values go now
    (*it)->original.reset();
    rows.erase(it);
    ++version;
}

// nextBookmark is left alone, so rows added afterwards do not reuse earlier bookmarks.
void RowStore::clear() {
    rows.clear();
    blocks_.clear();
    deletedRows = 0;
    lazySource.reset();
    packedSources.clear();
    loaded_.reset();
    ++version;
}

void RowStore::takeRows(RowStore& other) {
    rows = std::move(other.rows);
    // Moving the blocks does not move the rows in them, so the pointers taken in `rows` stay
    // valid.
    blocks_ = std::move(other.blocks_);
    nextBookmark = other.nextBookmark;
    deletedRows = other.deletedRows;
    lazySource = std::move(other.lazySource);
    packedSources = std::move(other.packedSources);
    loaded_ = std::move(other.loaded_);
    other.clear();
    ++version;
}

Row* RowStore::find(std::size_t bookmark) const {
    // Finds the first row whose bookmark is not below the wanted one. With bookmarks 1 and 3,
    // looking for 2 lands on 3 and gives null.
    auto it = std::lower_bound(rows.begin(), rows.end(), bookmark,
                               [](const Row* row, std::size_t wanted) { return row->bookmark < wanted; });
    return it != rows.end() && (*it)->bookmark == bookmark ? *it : nullptr;
}

void RowStore::readAllValues() {
    if (!lazySource) return;
    for (const Row* row : rows) row->values();
    // The file may go only now: until values() has run, a row still points to it.
    lazySource.reset();
}

}  // namespace ado
