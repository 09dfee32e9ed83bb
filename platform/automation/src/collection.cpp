#include "automation/collection.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"
#include "automation/vb_text.h"

#include <algorithm>
#include <cstdint>

namespace automation {
namespace {

[[noreturn]] void raiseOutOfRange() { raiseRuntimeError(vb_error::kSubscriptOutOfRange); }
[[noreturn]] void raiseMissingKey() { raiseRuntimeError(vb_error::kInvalidProcedureCall); }

}  // namespace

std::size_t Collection::KeyHash::operator()(std::string_view key) const {
    // FNV-1a over the letters as upper case
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return static_cast<std::size_t>(hash);
}

bool Collection::KeyEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return equalsNoCase(a, b);
}

void Collection::add(Variant item, std::string_view key) { insertAt(entries_.size(), std::move(item), key); }

void Collection::addBefore(std::size_t before, Variant item, std::string_view key) {
    insertAt(checkedIndex(before), std::move(item), key);
}

void Collection::addAfter(std::size_t after, Variant item, std::string_view key) {
    insertAt(checkedIndex(after) + 1, std::move(item), key);
}

void Collection::insertAt(std::size_t position, Variant item, std::string_view key) {
    if (!key.empty() && byKey_.contains(key)) raiseRuntimeError(vb_error::kDuplicateKey);
    auto entry = std::make_unique<Entry>(Entry{std::string(key), std::move(item)});
    // room made first, so that the insertion below cannot fail once the key is in
    if (entries_.size() == entries_.capacity()) entries_.reserve(std::max<std::size_t>(4, 2 * entries_.size()));
    if (!key.empty()) byKey_.emplace(entry->key, entry.get());
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
}

void Collection::append(const Collection& other) {
    entries_.reserve(entries_.size() + other.entries_.size());
    for (const auto& entry : other.entries_) insertAt(entries_.size(), entry->item, entry->key);
}

std::size_t Collection::checkedIndex(std::size_t index) const {
    if (index < 1 || index > entries_.size()) raiseOutOfRange();
    return index - 1;
}

std::size_t Collection::positionOfKey(std::string_view key) const {
    auto it = byKey_.find(key);
    if (it == byKey_.end()) raiseMissingKey();
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].get() == it->second) return i;
    raiseMissingKey();
}

const Variant& Collection::item(std::size_t index) const { return entries_[checkedIndex(index)]->item; }

const Variant& Collection::item(std::string_view key) const {
    auto it = byKey_.find(key);
    if (it == byKey_.end()) raiseMissingKey();
    return it->second->item;
}

bool Collection::contains(std::string_view key) const { return byKey_.contains(key); }

const std::string& Collection::keyAt(std::size_t index) const { return entries_[checkedIndex(index)]->key; }

void Collection::remove(std::size_t index) {
    std::size_t position = checkedIndex(index);
    if (!entries_[position]->key.empty()) byKey_.erase(entries_[position]->key);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
}

void Collection::remove(std::string_view key) { remove(positionOfKey(key) + 1); }

void Collection::clear() {
    byKey_.clear();  // before the entries whose keys it views
    entries_.clear();
}

}  // namespace automation
