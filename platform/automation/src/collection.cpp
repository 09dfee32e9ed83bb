/*
 * Keeps an ordered list of Variants, reached by a 1-based index or by an optional key without
 * regard to ASCII case. The items lie in a vector in their order, and beside it a hash table with
 * linear probing maps keys to positions in that vector. Inserting and removing change both, so
 * that the table's positions follow the vector. The table holds just hashes and positions, so a
 * key is compared through its entry.
 */
#include "automation/collection.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"
#include "automation/vb_text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace automation {
namespace {

[[noreturn]] void raiseOutOfRange() { raiseRuntimeError(vb_error::kSubscriptOutOfRange); }
[[noreturn]] void raiseMissingKey() { raiseRuntimeError(vb_error::kInvalidProcedureCall); }

}  // namespace

// Must fold letters as equalsNoCase does: keys that compare equal, such as "Name" and "NAME", have
// to give the same hash or slotOf would miss them.
std::size_t Collection::hashOf(std::string_view key) noexcept {
    // FNV-1a over the letters as upper case, its high half folded into the low bits the table uses
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(foldCase(c));
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

void Collection::add(Variant item, std::string_view key) { insertAt(entries_.size(), std::move(item), key); }

void Collection::addBefore(std::size_t before, Variant item, std::string_view key) {
    insertAt(checkedIndex(before), std::move(item), key);
}

void Collection::addAfter(std::size_t after, Variant item, std::string_view key) {
    insertAt(checkedIndex(after) + 1, std::move(item), key);
}

// position is 0-based and may equal the size, which appends. A duplicate key raises before
// anything changes; an empty key means no key and stays out of the table.
void Collection::insertAt(std::size_t position, Variant item, std::string_view key) {
    const std::size_t hash = key.empty() ? 0 : hashOf(key);
    if (!key.empty()) {
        if (slotOf(key, hash) != kNoSlot) raiseRuntimeError(vb_error::kDuplicateKey);
        makeRoomForKey();
    }
    // Whatever may fail comes first: the index changes only once the entry is in.
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(position), Entry{std::string(key), std::move(item)});
    // Runs before placeKey, so that the new key's own position is not raised too. Inserting at 1
    // among three entries turns positions 1 and 2 into 2 and 3; an append has nothing to shift.
    if (position + 1 != entries_.size()) shiftPositions(position, true);
    if (!key.empty()) placeKey(hash, position);
}

std::size_t Collection::checkedIndex(std::size_t index) const {
    if (index < 1 || index > entries_.size()) raiseOutOfRange();
    return index - 1;
}

// The probe ends at a match or a free slot; a free one exists because the table is at most half
// full.
std::size_t Collection::slotOf(std::string_view key, std::size_t hash) const noexcept {
    if (index_.empty()) return kNoSlot;
    const std::size_t mask = index_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& at = index_[slot];
        if (at.position == kFree) return kNoSlot;
        if (at.hash == hash && equalsNoCase(entries_[at.position].key, key)) return slot;
    }
}

void Collection::makeRoomForKey() {
    // The first key makes 8 slots; the fifth finds 2 * 5 above 8 and doubles them to 16. Sizes
    // stay powers of two because the masks depend on it.
    if (2 * (keyed_ + 1) <= index_.size()) return;
    rehash(std::max<std::size_t>(8, 2 * index_.size()));
}

void Collection::rehash(std::size_t slots) {
    std::vector<Slot> used = std::exchange(index_, std::vector<Slot>(slots));
    keyed_ = 0;
    for (const Slot& slot : used)
        if (slot.position != kFree) placeKey(slot.hash, slot.position);
}

void Collection::reserve(std::size_t items) {
    entries_.reserve(items);
    // The table stays at most half full: room for `items` keys is the power of two from 2 * items.
    std::size_t slots = std::max<std::size_t>(8, index_.size());
    while (slots < 2 * items) slots *= 2;
    if (slots != index_.size()) rehash(slots);
}

void Collection::placeKey(std::size_t hash, std::size_t position) noexcept {
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = hash & mask;
    while (index_[slot].position != kFree) slot = (slot + 1) & mask;
    index_[slot] = {hash, position};
    ++keyed_;
}

void Collection::unindex(std::size_t slot) noexcept {
    // Backward-shift deletion: every key of the run after the hole that could not be found
    // past the hole moves into it, so a lookup never stops at a slot freed here.
    const std::size_t mask = index_.size() - 1;
    std::size_t hole = slot;
    for (std::size_t next = (hole + 1) & mask; index_[next].position != kFree; next = (next + 1) & mask) {
        const std::size_t home = index_[next].hash & mask;
        // home is where the key's probe starts. With 8 slots and the hole at 2, a key at 3 with
        // home 3 stays, while one with home 2 moves. The second form serves a run that wraps: hole
        // 7, next 0, home 7 moves, home 0 stays.
        const bool foundPastHole = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (foundPastHole) continue;
        index_[hole] = index_[next];
        hole = next;
    }
    index_[hole] = Slot{};
    --keyed_;
}

void Collection::shiftPositions(std::size_t from, bool up) noexcept {
    for (Slot& slot : index_)
        if (slot.position != kFree && slot.position >= from) up ? ++slot.position : --slot.position;
}

std::size_t Collection::positionOfKey(std::string_view key) const {
    const std::size_t slot = slotOf(key, hashOf(key));
    if (slot == kNoSlot) raiseMissingKey();
    return index_[slot].position;
}

const Variant& Collection::item(std::size_t index) const { return entries_[checkedIndex(index)].item; }

const Variant& Collection::item(std::string_view key) const { return entries_[positionOfKey(key)].item; }

bool Collection::contains(std::string_view key) const { return slotOf(key, hashOf(key)) != kNoSlot; }

const std::string& Collection::keyAt(std::size_t index) const { return entries_[checkedIndex(index)].key; }

void Collection::remove(std::size_t index) {
    const std::size_t position = checkedIndex(index);
    const std::string& key = entries_[position].key;
    // Comes before the erase, because slotOf reads keys through positions that the erase makes
    // stale.
    if (!key.empty()) unindex(slotOf(key, hashOf(key)));
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    if (position != entries_.size()) shiftPositions(position + 1, false);
}

void Collection::remove(std::string_view key) { remove(positionOfKey(key) + 1); }

void Collection::clear() {
    entries_.clear();
    index_.clear();
    keyed_ = 0;
}

}  // namespace automation
