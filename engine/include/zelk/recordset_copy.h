#pragma once
// Copies of recordsets that no longer depend on the connection they came from: client-side
// recordsets, opened without a source, that hold their own fields and rows.

#include <cstdint>
#include <memory>
#include <string>

namespace ado {
class Field;
class Recordset;
}  // namespace ado

namespace zelk {

// The listed fields (names separated by ","; empty: all fields in their order) of the rows
// from the source's current row to its end, positioned on the first row. The source is left
// at its end.
std::shared_ptr<ado::Recordset> CloneRecordset(ado::Recordset& source, const std::string& fieldList);

// As CloneRecordset with at most maxRows rows (0: none); the source is left on the last
// copied row.
std::shared_ptr<ado::Recordset> CloneRecordsetTop(ado::Recordset& source, std::int32_t maxRows,
                                                  const std::string& fieldList);

// As CloneRecordset of all fields, for a source that is closed afterwards: its rows move into
// the copy where they can go as they are, and the source is left without rows.
std::shared_ptr<ado::Recordset> TakeRecordsetRows(ado::Recordset& source);

// Appends to a closed recordset a field like the given one: its name (three blanks for a
// field without one), type, defined size, attributes, precision and scale.
void AppendFieldCopy(ado::Recordset& copy, const ado::Field& field);
// An open, empty copy with the listed fields.
std::shared_ptr<ado::Recordset> CloneRecordsetStructure(ado::Recordset& source, const std::string& fieldList);

}  // namespace zelk
