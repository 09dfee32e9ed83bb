#pragma once
// Every table's column names in one catalogue read, for a reader that needs nothing else of the
// columns rowset (a plan of which columns to copy): a provider that can read the names alone
// spares the rest of each column's catalogue fields (types, sizes, defaults).

#include "ado/connection.h"

#include <memory>
#include <vector>

namespace ado {

// The columns schema rowset (adSchemaColumns) restricted as Connection::openSchema restricts it,
// with at least TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME and ORDINAL_POSITION; the
// other fields where the provider reads every field anyway. A provider may leave out the
// relations whose columns no SELECT of the user reads (an index, a table the user may not read).
std::shared_ptr<Recordset> openColumnNames(Connection& connection,
                                           const std::vector<automation::Variant>& restrictions = {});

}  // namespace ado
