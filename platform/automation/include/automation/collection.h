#pragma once
// The VB Collection: items in insertion order, numbered from 1, each with an optional text key
// compared without regard to case. Add raises error 457 on a key already present; Item and
// Remove raise 5 for a missing key and 9 for an index out of range.

#include "automation/variant.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace automation {

class Collection : public Object {
public:
    // Adds at the end, or before/after the item at a 1-based position (0: not given).
    void add(Variant item, std::string_view key = {});
    void addBefore(std::size_t before, Variant item, std::string_view key = {});
    void addAfter(std::size_t after, Variant item, std::string_view key = {});

    const Variant& item(std::size_t index) const;
    const Variant& item(std::string_view key) const;
    bool contains(std::string_view key) const;
    // The key an item was added under ("" when none).
    const std::string& keyAt(std::size_t index) const;

    void remove(std::size_t index);
    void remove(std::string_view key);
    void clear();
    // Makes room for `items` items, keyed or not, so that adding that many allocates no more.
    void reserve(std::size_t items);

    std::size_t count() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }

    class const_iterator;
    const_iterator begin() const;
    const_iterator end() const;

private:
    struct Entry {
        std::string key;
        Variant item;
    };
    // The key index: open addressing over a power-of-two table at most half full, each used
    // slot holding a key's hash and its entry's position. Keys are compared in the entries'
    // own text without regard to the case of ASCII letters, so an addition or a lookup makes no
    // copy of its key, and an item costs no allocation of its own.
    struct Slot {
        std::size_t hash = 0;
        std::size_t position = kFree;
    };
    static constexpr std::size_t kFree = static_cast<std::size_t>(-1);
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    static std::size_t hashOf(std::string_view key) noexcept;
    void insertAt(std::size_t position, Variant item, std::string_view key);
    std::size_t checkedIndex(std::size_t index) const;                          // 0-based
    std::size_t positionOfKey(std::string_view key) const;                      // 0-based
    std::size_t slotOf(std::string_view key, std::size_t hash) const noexcept;  // kNoSlot when missing
    void makeRoomForKey();
    void rehash(std::size_t slots);
    void placeKey(std::size_t hash, std::size_t position) noexcept;
    void unindex(std::size_t slot) noexcept;
    // Moves every indexed position from `from` on by one, up or down.
    void shiftPositions(std::size_t from, bool up) noexcept;

    std::vector<Entry> entries_;
    std::vector<Slot> index_;
    std::size_t keyed_ = 0;
};

class Collection::const_iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Variant;
    using difference_type = std::ptrdiff_t;
    using pointer = const Variant*;
    using reference = const Variant&;

    const_iterator() = default;
    reference operator*() const { return it_->item; }
    pointer operator->() const { return &it_->item; }
    const_iterator& operator++() {
        ++it_;
        return *this;
    }
    const_iterator operator++(int) {
        const_iterator old = *this;
        ++it_;
        return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.it_ == b.it_; }

private:
    friend class Collection;
    explicit const_iterator(std::vector<Entry>::const_iterator it) : it_(it) {}
    std::vector<Entry>::const_iterator it_;
};

inline Collection::const_iterator Collection::begin() const { return const_iterator(entries_.begin()); }
inline Collection::const_iterator Collection::end() const { return const_iterator(entries_.end()); }

}  // namespace automation
