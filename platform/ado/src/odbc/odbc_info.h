#pragma once
// The connection's properties by their OLE DB names, read with SQLGetInfo.

#include "../provider.h"
#include "odbc_core.h"

namespace ado::odbc {

// The properties that the data source answers; one that the driver does not know is left out.
PropertyList readInfoProperties(const ConnectionHandle& connection);

}  // namespace ado::odbc
