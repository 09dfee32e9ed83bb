#pragma once
// Every table's column names in one query of the server's own catalogue, where the driver's
// SQLColumns would make each column's whole catalogue row (type, size, default, remarks).

#include "../provider.h"
#include "odbc/driver_info.h"
#include "odbc_core.h"

#include <vector>

namespace ado::odbc {

// The rows that SQLColumns gives for the same restrictions, with only the fields that name and
// place a column (columnNameFields): on PostgreSQL (of the relations a SELECT of the user
// reads) and MariaDB/MySQL from one catalogue query, elsewhere from SQLColumns. Restriction
// filtering is the caller's.
Rowset columnNameRowset(const ConnectionHandle& connection, const ::odbc::DriverFetching& fetching,
                        const ::odbc::DriverWriting& writing, const std::vector<automation::Variant>& restrictions);

}  // namespace ado::odbc
