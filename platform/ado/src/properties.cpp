/*
 * Looks up a connection's properties by name or by position from 0, raising the ADO item-not-found
 * error on a miss, and tells the kind of database from two of them. Names match without regard to
 * ASCII case, and the first match wins.
 */
#include "ado/properties.h"

#include "ado/ado_error.h"
#include "ado/connection_errors.h"

#include <algorithm>

namespace ado {
namespace {

// Comparing sizes first keeps std::equal within b; letters outside A to Z must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

[[noreturn]] void raiseNotFound() {
    throw automation::EngineError(error::adErrItemNotFound, kConnectionSource,
                                  standardDescription(error::adErrItemNotFound));
}

}  // namespace

const Property& Properties::item(std::string_view name) const {
    auto found = std::find_if(items_.begin(), items_.end(), [&](const Property& p) { return sameName(p.name, name); });
    if (found == items_.end()) raiseNotFound();
    return *found;
}

const Property& Properties::item(std::size_t index) const {
    if (index >= items_.size()) raiseNotFound();
    return items_[index];
}

bool Properties::contains(std::string_view name) const {
    return std::any_of(items_.begin(), items_.end(), [&](const Property& p) { return sameName(p.name, name); });
}

sqltext::DbmsKind Properties::dbmsKind() const {
    // contains is asked first because item raises for a missing property; here that counts as an
    // empty text.
    const auto text = [&](std::string_view name) { return contains(name) ? item(name).value.textOrEmpty() : ""; };
    return sqltext::dbmsKindOf(text("DBMS Name"), text("Driver Name"));
}

}  // namespace ado
