#pragma once
// The VB Collection: items in insertion order, numbered from 1, each with an optional text key
// compared without regard to case. Add raises error 457 on a key already present; Item and
// Remove raise 5 for a missing key and 9 for an index out of range.

#include "automation/variant.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace automation {

class Collection : public Object {
public:
    Collection() = default;
    // A copy holds the same items under the same keys.
    Collection(const Collection& other) : Object(other) { append(other); }
    Collection& operator=(const Collection& other) {
        if (this != &other) {
            clear();
            append(other);
        }
        return *this;
    }
    Collection(Collection&&) noexcept = default;
    Collection& operator=(Collection&&) noexcept = default;
    ~Collection() override = default;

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
    // Keys are looked up in the entries' own text, compared and hashed without regard to the
    // case of ASCII letters: a lookup or an addition makes no upper-cased copy of its key. The
    // hash is not declared noexcept, so that the map keeps each key's hash instead of hashing
    // the keys of a bucket again at every lookup and growth.
    struct KeyHash {
        std::size_t operator()(std::string_view key) const;
    };
    struct KeyEqual {
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    void append(const Collection& other);
    void insertAt(std::size_t position, Variant item, std::string_view key);
    std::size_t checkedIndex(std::size_t index) const;      // 0-based
    std::size_t positionOfKey(std::string_view key) const;  // 0-based

    // Entries stay where they were made, so a key's text is there as long as its entry.
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<std::string_view, const Entry*, KeyHash, KeyEqual> byKey_;
};

class Collection::const_iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Variant;
    using difference_type = std::ptrdiff_t;
    using pointer = const Variant*;
    using reference = const Variant&;

    const_iterator() = default;
    reference operator*() const { return (*it_)->item; }
    pointer operator->() const { return &(*it_)->item; }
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
    explicit const_iterator(std::vector<std::unique_ptr<Entry>>::const_iterator it) : it_(it) {}
    std::vector<std::unique_ptr<Entry>>::const_iterator it_;
};

inline Collection::const_iterator Collection::begin() const { return const_iterator(entries_.begin()); }
inline Collection::const_iterator Collection::end() const { return const_iterator(entries_.end()); }

}  // namespace automation
