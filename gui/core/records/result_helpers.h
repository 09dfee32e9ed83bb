#pragma once
// Small helpers of the record tools over a query result: a field described in words, the
// collection and recordset tests the windows make, the long fields a field grid left out, and
// the kind of an image file.

#include "controls/record_grid_layout.h"

#include "ado/field.h"
#include "ado/recordset.h"
#include "automation/collection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarnwick {

// "name: TypeName(size) NULLABLE": the size for the sized types, NULLABLE when the field may
// hold nulls. A VarChar that the engine marks with numeric scale 135 or 139 (a timestamp or a
// number delivered as text) is described as DBTimeStamp or VarNumeric, without a size.
std::string DescribeField(const ado::Field& field);
// 128, 129, 130 and 200 to 205.
bool IsSizedType(std::int32_t type);

// Removes every item; nothing for a missing collection.
void ClearCollection(const std::shared_ptr<automation::Collection>& collection);
// Adds the item under the key; false when the key is there already.
bool TryAddWithKey(automation::Collection& collection, const automation::Variant& item, std::string_view key);
// Every key field is a field of the recordset (always true for no key fields).
bool KeyFieldsPresent(const automation::Collection& keyFields, const ado::Recordset& recordset);
// At BOF and EOF together.
bool RecordsetIsEmpty(const ado::Recordset& recordset);

// The long fields' names, joined by ", ", as the last filling of a field grid recorded them.
std::string LongFieldList(const OmittedLongFieldReport& report);
// Those names as a collection; positions receives their positions by name (recorded by the
// record browser's filling), which the report then forgets.
std::shared_ptr<automation::Collection> TakeLongFields(OmittedLongFieldReport& report,
                                                       std::shared_ptr<automation::Collection>& positions);

}  // namespace tarnwick
