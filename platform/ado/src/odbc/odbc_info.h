#pragma once
// The connection's properties by their OLE DB names, read with SQLGetInfo.

#include "../provider.h"
#include "odbc_core.h"

#include <string>

namespace ado::odbc {

// The properties that the data source answers; one that the driver does not know is left out.
PropertyList readInfoProperties(const ConnectionHandle& connection);

// The connection's current catalog (SQL_ATTR_CURRENT_CATALOG); raises odbc::Error when the
// driver has none.
std::string currentCatalog(const ConnectionHandle& connection);
void setCurrentCatalog(const ConnectionHandle& connection, const std::string& catalog);

}  // namespace ado::odbc
