#pragma once
// The program's typed keyed lists: shared references to items in the order they were added,
// each under a text key (the item's name) looked up without regard to case. Slots grow by 10
// from 10; a key map of upper-cased keys gives each key its position. Every list of the program
// is this template with its own item class; some lists have no Replace.

#include "automation/collection.h"
#include "automation/engine_error.h"
#include "automation/runtime_errors.h"
#include "automation/variant.h"
#include "automation/vb_text.h"
#include "ui/user_interface.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

enum class ReplaceSupport { With, Without };

// The key of an item: its name, or the text its name holds when the name is a Variant.
template <typename Item>
std::string keyOfItem(const Item& item) {
    if constexpr (std::same_as<std::remove_cvref_t<decltype(item.name)>, automation::Variant>)
        return item.name.toString();
    else
        return std::string(item.name);
}

template <typename ItemClass, ReplaceSupport kReplace = ReplaceSupport::With>
class KeyedList {
public:
    using ItemPtr = std::shared_ptr<ItemClass>;

    bool Exists(std::string_view key) const { return keyMap_.contains(key); }

    bool Add(ItemPtr item, std::string_view key) {
        if (Exists(key)) return false;
        if (static_cast<std::size_t>(count_) + 1 == slots_.size()) slots_.resize(slots_.size() + kGrowth);
        ++count_;
        slots_[static_cast<std::size_t>(count_)] = std::move(item);
        keyMap_.add(automation::Variant(count_), key);
        return true;
    }

    // By key when the index is text, else by position (any other kind taken as a whole number).
    // A position below 1 raises "Subscript out of range" and changes nothing.
    bool Remove(const automation::Variant& index) {
        std::int32_t position = 0;
        if (index.isString()) {
            if (!Exists(*index.stringValue())) return false;
            position = keyMap_.item(*index.stringValue()).toInt32();
        } else {
            position = index.toInt32();
            if (position > count_) return false;
        }
        keyMap_.remove(static_cast<std::size_t>(position < 1 ? 0 : position));
        for (std::int32_t p = position; p < count_; ++p) {
            slots_[static_cast<std::size_t>(p)] = std::move(slots_[static_cast<std::size_t>(p) + 1]);
            const std::string key = keyOfItem(*slots_[static_cast<std::size_t>(p)]);
            keyMap_.remove(key);
            keyMap_.add(automation::Variant(p), key);
        }
        slots_[static_cast<std::size_t>(count_)].reset();
        --count_;
        return true;
    }

    bool Replace(ItemPtr item, std::string_view newKey,
                 std::string_view oldKey) requires(kReplace == ReplaceSupport::With) {
        if (!Exists(oldKey)) return Add(std::move(item), newKey);
        if (automation::equalsNoCase(newKey, oldKey)) {
            slots_[static_cast<std::size_t>(keyMap_.item(oldKey).toInt32())] = std::move(item);
            return true;
        }
        Remove(automation::Variant(oldKey));
        return Add(std::move(item), newKey);
    }

    void Clear() {
        count_ = 0;
        slots_.assign(kFirstSlots, nullptr);
        keyMap_.clear();
    }

    std::int32_t Count() const { return count_; }
    // Makes room for `items` items in all, so that adding up to that many allocates nothing more
    // for the list's own bookkeeping. The slots still grow by 10 as items come: only their
    // memory is taken up front, and what an index beyond the slots gives stays as it was.
    void Reserve(std::size_t items) {
        slots_.reserve(kFirstSlots + (items + kGrowth - 1) / kGrowth * kGrowth);
        keyMap_.reserve(items);
    }

    // A whole-number index is a slot (slot 0 and the empty slots give none; one outside the
    // slots raises "Subscript out of range"); a text is a key (a missing one raises); any other
    // kind, a floating-point number for instance, gives none.
    ItemPtr Item(const automation::Variant& index) const {
        using automation::VarType;
        if (index.type() == VarType::Integer || index.type() == VarType::Long) {
            const std::int32_t slot = index.toInt32();
            if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size())
                automation::raiseRuntimeError(automation::vb_error::kSubscriptOutOfRange);
            return slots_[static_cast<std::size_t>(slot)];
        }
        if (index.isString()) return slots_[static_cast<std::size_t>(keyMap_.item(*index.stringValue()).toInt32())];
        return nullptr;
    }

    // "3 items: Alpha 1, Gamma 2, Delta 3" and CR LF.
    std::string DumpText() const {
        std::string text = std::to_string(count_) + " items: ";
        for (std::int32_t p = 1; p <= count_; ++p) {
            const std::string key = keyOfItem(*slots_[static_cast<std::size_t>(p)]);
            if (p > 1) text += ", ";
            text += key + " " + std::to_string(keyMap_.item(key).toInt32());
        }
        return text + "\r\n";
    }

    void Dump(ui::UserInterface& userInterface) const { userInterface.message(DumpText()); }

    // The self-check: adds, removes by lower-case keys, looks up and clears a list that it keeps
    // between calls, showing each state.
    static void Test(ui::UserInterface& userInterface) requires std::default_initializable<ItemClass> {
        static KeyedList list;
        static const std::vector<std::string> samples = {"Alpha", "Beta", "Gamma", "Delta"};
        for (const std::string& sample : samples) list.Add(sampleItem(sample), sample);
        list.Dump(userInterface);
        for (std::size_t i : {1u, 0u, 3u, 2u}) {
            list.Remove(automation::Variant(automation::LCase(samples[i])));
            list.Dump(userInterface);
        }
        list.Add(sampleItem(samples[1]), samples[1]);
        list.Add(sampleItem(samples[2]), samples[2]);
        list.Dump(userInterface);
        for (const std::string& key : {std::string("XYZ"), automation::LCase(samples[2])}) {
            if (list.Exists(key))
                userInterface.message("found " + keyOfItem(*list.Item(automation::Variant(key))));
            else
                userInterface.message("not found " + key);
        }
        list.Clear();
        list.Dump(userInterface);
    }

    // The number of slots (index 0 included); they grow by 10 and never shrink but by Clear.
    std::size_t SlotCount() const { return slots_.size(); }

private:
    static constexpr std::size_t kFirstSlots = 11;
    static constexpr std::size_t kGrowth = 10;

    static ItemPtr sampleItem(const std::string& name) {
        auto item = std::make_shared<ItemClass>();
        item->name = name;
        return item;
    }

    std::vector<ItemPtr> slots_ = std::vector<ItemPtr>(kFirstSlots);
    std::int32_t count_ = 0;
    automation::Collection keyMap_;  // upper-cased keys in position order, each with its position
};

// The template's own item class and list.
struct ClassX {
    std::string name;
};
using ClassX_Collection = KeyedList<ClassX>;

}  // namespace tarnwick
