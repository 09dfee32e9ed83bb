#pragma once
// A row of a recordset that changed since its rows were read or last accepted.

#include "ado/data_type.h"
#include "automation/variant.h"

#include <cstddef>
#include <vector>

namespace ado {

struct PendingChange {
    RecordStatus status;  // adRecNew, adRecModified or adRecDeleted
    std::size_t bookmark;
    std::vector<automation::Variant> original;  // empty for a new row
    std::vector<automation::Variant> current;   // the values a deleted row had
};

}  // namespace ado
