#pragma once
// Defined sizes that hold the values read: SQLite does not bound a VARCHAR(n) column, and a
// schema rowset's texts have no fixed limit, yet a recordset refuses a value longer than
// its field's defined size.

#include "provider.h"

namespace ado {

// The length in bytes of a text or byte array; 0 for any other value.
std::size_t valueLength(const automation::Variant& value);

// Enlarges the defined size of every text and binary field that is not long to its longest
// value, and to at least `minimum`.
void fitSizesToValues(Rowset& rowset, std::int32_t minimum = 0);
// The same for one field whose longest value has that length.
void fitSizeToLongest(FieldInfo& field, std::size_t longest, std::int32_t minimum = 0);

}  // namespace ado
