#pragma once
// The connection's properties by their OLE DB names, read with SQLGetInfo.

#include "../provider.h"
#include "odbc_handles.h"

namespace ado::odbc {

std::string infoText(const ConnectionHandle& connection, SQLUSMALLINT infoType);
// The properties that the data source answers; one that the driver does not know is left out.
PropertyList readInfoProperties(const ConnectionHandle& connection);

}  // namespace ado::odbc
