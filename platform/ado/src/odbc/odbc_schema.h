#pragma once
// Schema rowsets from ODBC's catalogue functions, in ADO's columns and type codes.

#include "../provider.h"
#include "odbc_core.h"

namespace ado::odbc {

Rowset catalogueRowset(const ConnectionHandle& connection, SchemaEnum kind,
                       const std::vector<automation::Variant>& restrictions);

}  // namespace ado::odbc
