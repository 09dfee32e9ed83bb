#pragma once
// Groups of texts: a Collection (items 1 to Count) or an array of texts or Variants.

#include "automation/collection.h"
#include "automation/variant.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace zelk {

class MessageSink;

// True when the text equals an item of the group; without regard to case unless exact.
// A Variant that holds no Collection shows "Invalid entry in InGroup" on the sink and gives
// False.
bool InGroup(const std::string& text, const automation::Variant& group, bool exact, const MessageSink& messages);
bool InGroup(const std::string& text, const automation::Collection& group, bool exact);
bool InGroup(const std::string& text, const std::vector<automation::Variant>& group, bool exact);
bool InGroup(const std::string& text, const std::vector<std::string>& group, bool exact);

// The group's items as texts joined by the separator. A Variant that holds no Collection
// shows "Invalid entry in InGroup" on the sink and gives "".
std::string JoinGroup(const automation::Variant& group, const std::string& separator, const MessageSink& messages);
std::string JoinGroup(const std::vector<automation::Variant>& group, const std::string& separator);
std::string JoinGroup(const std::vector<std::string>& group, const std::string& separator);

// Names gathered into a Collection, each once without regard to case (the way InGroup
// compares), in time that grows with the number of names rather than its square.
class DistinctNames {
public:
    // Adds the name unless it (in any case) is there already; false when it was.
    bool add(const std::string& name);
    const std::shared_ptr<automation::Collection>& names() const noexcept { return names_; }

private:
    std::shared_ptr<automation::Collection> names_ = std::make_shared<automation::Collection>();
    std::unordered_set<std::string> upperNames_;
};

// True when the Collection holds an item under the lower-cased key.
bool CollectionKeyExists(const automation::Collection& collection, const std::string& key);

}  // namespace zelk
