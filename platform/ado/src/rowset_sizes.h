#pragma once
// Defined sizes that hold the values read: SQLite does not bound a VARCHAR(n) column, and a
// schema rowset's texts have no fixed limit, yet a recordset refuses a value longer than
// its field's defined size.

#include "provider.h"

namespace ado {

// The length in bytes of the longest text or byte array in the column (0 for none).
std::size_t longestValue(const Rowset& rowset, std::size_t column);

// Enlarges the defined size of every text and binary field that is not long to its longest
// value, and to at least `minimum`.
void fitSizesToValues(Rowset& rowset, std::int32_t minimum = 0);

}  // namespace ado
