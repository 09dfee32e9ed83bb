#pragma once
// The Properties collection of a connection: the data source's facts under their OLE DB
// names ("DBMS Name", "DBMS Version", "Catalog Term", "Multiple Results", ...).

#include "automation/variant.h"
#include "sqltext/dbms_kind.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ado {

struct Property {
    std::string name;
    automation::Variant value;
};

class Properties {
public:
    Properties() = default;
    explicit Properties(std::vector<Property> items) : items_(std::move(items)) {}

    std::size_t count() const { return items_.size(); }
    // By name without regard to case; raises adErrItemNotFound when the provider has no such
    // property.
    const Property& item(std::string_view name) const;
    const Property& item(std::size_t index) const;
    bool contains(std::string_view name) const;
    // The product behind the connection, told from "DBMS Name" and "Driver Name".
    sqltext::DbmsKind dbmsKind() const;
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<Property> items_;
};

}  // namespace ado
