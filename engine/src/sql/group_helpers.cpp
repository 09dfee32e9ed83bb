/*
 * Tests texts for membership in a group and joins a group's items into one text. The overloads for
 * Collections, Variant arrays and text arrays share two templates, anyEquals and joined, and
 * differ in the converter that turns an item into text. A Variant group is first unwrapped to its
 * Collection, and a failure there is reported on the message sink. DistinctNames and
 * CollectionKeyExists fold the case of a name before the lookup.
 */
#include "sql/group_helpers.h"

#include "automation/vb_text.h"
#include "base/message_sink.h"

namespace zelk {
namespace {

constexpr const char* kInvalidGroup = "Invalid entry in InGroup";

// A null result is the callers' sign to show the message and give up.
std::shared_ptr<automation::Collection> collectionOf(const automation::Variant& group) {
    if (group.type() != automation::VarType::Object) return nullptr;
    return group.object<automation::Collection>();
}

template <typename Items, typename ToText>
bool anyEquals(const std::string& text, const Items& items, bool exact, ToText toText) {
    // The wanted text is folded once, before the loop; an exact comparison leaves both sides as
    // they are.
    const std::string wanted = exact ? text : automation::UCase(text);
    for (const auto& item : items) {
        const std::string itemText = toText(item);
        if ((exact ? itemText : automation::UCase(itemText)) == wanted) return true;
    }
    return false;
}

template <typename Items, typename ToText>
std::string joined(const Items& items, const std::string& separator, ToText toText) {
    std::string result;
    bool first = true;
    for (const auto& item : items) {
        // The flag, not an empty result, marks the first item: "" and "a" joined by "," give ",a".
        if (!first) result += separator;
        result += toText(item);
        first = false;
    }
    return result;
}

std::string variantText(const automation::Variant& item) { return item.toString(); }
std::string plainText(const std::string& item) { return item; }

}  // namespace

bool InGroup(const std::string& text, const automation::Variant& group, bool exact, const MessageSink& messages) {
    auto collection = collectionOf(group);
    if (!collection) {
        messages.Show(kInvalidGroup);
        return false;
    }
    return InGroup(text, *collection, exact);
}

bool InGroup(const std::string& text, const automation::Collection& group, bool exact) {
    return anyEquals(text, group, exact, variantText);
}

bool InGroup(const std::string& text, const std::vector<automation::Variant>& group, bool exact) {
    return anyEquals(text, group, exact, variantText);
}

bool InGroup(const std::string& text, const std::vector<std::string>& group, bool exact) {
    return anyEquals(text, group, exact, plainText);
}

std::string JoinGroup(const automation::Variant& group, const std::string& separator, const MessageSink& messages) {
    auto collection = collectionOf(group);
    if (!collection) {
        messages.Show(kInvalidGroup);
        return "";
    }
    return joined(*collection, separator, variantText);
}

std::string JoinGroup(const std::vector<automation::Variant>& group, const std::string& separator) {
    return joined(group, separator, variantText);
}

std::string JoinGroup(const std::vector<std::string>& group, const std::string& separator) {
    return joined(group, separator, plainText);
}

bool DistinctNames::add(const std::string& name) {
    // The set decides on the upper-cased name while the Collection keeps the first spelling: after
    // "Id", adding "ID" gives false and "Id" stays.
    if (!upperNames_.insert(automation::UCase(name)).second) return false;
    names_->add(automation::Variant(name));
    return true;
}

bool CollectionKeyExists(const automation::Collection& collection, const std::string& key) {
    return collection.contains(automation::LCase(key));
}

}  // namespace zelk
