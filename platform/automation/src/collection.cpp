#include "automation/collection.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"
#include "automation/vb_text.h"

namespace automation {
namespace {

[[noreturn]] void raiseOutOfRange() { raiseRuntimeError(vb_error::kSubscriptOutOfRange); }
[[noreturn]] void raiseMissingKey() { raiseRuntimeError(vb_error::kInvalidProcedureCall); }

}  // namespace

void Collection::add(Variant item, std::string_view key) { insertAt(entries_.size(), std::move(item), key); }

void Collection::addBefore(std::size_t before, Variant item, std::string_view key) {
    insertAt(checkedIndex(before), std::move(item), key);
}

void Collection::addAfter(std::size_t after, Variant item, std::string_view key) {
    insertAt(checkedIndex(after) + 1, std::move(item), key);
}

void Collection::insertAt(std::size_t position, Variant item, std::string_view key) {
    auto entry = std::make_shared<Entry>(Entry{std::string(key), std::move(item)});
    if (!key.empty()) {
        auto [it, added] = byKey_.emplace(UCase(key), entry);
        if (!added) raiseRuntimeError(vb_error::kDuplicateKey);
    }
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
}

std::size_t Collection::checkedIndex(std::size_t index) const {
    if (index < 1 || index > entries_.size()) raiseOutOfRange();
    return index - 1;
}

std::size_t Collection::positionOfKey(std::string_view key) const {
    auto it = byKey_.find(UCase(key));
    if (it == byKey_.end()) raiseMissingKey();
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i] == it->second) return i;
    raiseMissingKey();
}

const Variant& Collection::item(std::size_t index) const { return entries_[checkedIndex(index)]->item; }

const Variant& Collection::item(std::string_view key) const {
    auto it = byKey_.find(UCase(key));
    if (it == byKey_.end()) raiseMissingKey();
    return it->second->item;
}

bool Collection::contains(std::string_view key) const { return byKey_.count(UCase(key)) != 0; }

const std::string& Collection::keyAt(std::size_t index) const { return entries_[checkedIndex(index)]->key; }

void Collection::remove(std::size_t index) {
    std::size_t position = checkedIndex(index);
    if (!entries_[position]->key.empty()) byKey_.erase(UCase(entries_[position]->key));
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
}

void Collection::remove(std::string_view key) { remove(positionOfKey(key) + 1); }

void Collection::clear() {
    entries_.clear();
    byKey_.clear();
}

}  // namespace automation
