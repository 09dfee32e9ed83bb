#pragma once
// The catalogue reads of the database window: a schema rowset of the window's connection with
// its lines in the debug trace, and the texts of those lines.

#include "automation/variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace tarnwick {

class DebugTrace;

using Restrictions = std::vector<automation::Variant>;

// The ADO name of a schema-rowset kind ("adSchemaTables" for 20); "" for a kind not listed.
std::string SchemaCodeString(std::int16_t kind);

// "Array(pubs, Empty, Empty, TABLE)": the elements as text, an Empty one as "Empty".
std::string SchemaConditionStr(const Restrictions& restrictions);

// The schema rowset, or none when the call fails. On an Access connection the catalog
// restriction is dropped. Traced before and after the call.
std::shared_ptr<ado::Recordset> OpenSchema(DebugTrace& trace, ado::Connection& con, std::int16_t kind,
                                           const std::optional<Restrictions>& restrictions, bool access);

}  // namespace tarnwick
