#pragma once
// The provider's data-type rowset reshaped into a display recordset of text columns, as the
// "Data Type Supported" view binds it to the result grid.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ado {
class Recordset;
}

namespace tarnwick {

// One column of a display recordset: its field, the rowset's field it is filled from, and how
// the value is converted: "NO" (as text), "BOOL" ("N" for 0, else "Y") or "CTYPE" (the name
// of an ADO type code).
struct ColumnMap {
    std::string Target;
    std::string Source;
    std::string Conversion;
};

ColumnMap MakeColumnMap(const std::string& target, const std::string& source, const std::string& conversion);

// Adds one display row per rowset row, from the rowset's current row to its end; a Null
// source value leaves its target empty.
void CopyMappedRows(ado::Recordset& display, ado::Recordset& rowset, const std::vector<ColumnMap>& maps);

// The 13 text columns of the provider types (TYPE_NAME, TYPE, SIZE, ... AUTO_UNIQUE), filled
// from the provider-types rowset. A failure closes the partly built recordset and is raised.
std::shared_ptr<ado::Recordset> ShowProviderTypes(ado::Recordset& rowset);

}  // namespace tarnwick
