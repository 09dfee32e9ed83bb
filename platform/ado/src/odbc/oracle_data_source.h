#pragma once
// Oracle's OLE DB provider (MSDAORA) names a server; here it is reached through an ODBC data
// source whose driver is an Oracle driver and whose server is that one.

#include <optional>
#include <string>

namespace ado::odbc {

// The first such data source (server names compared without regard to case), or nothing.
std::optional<std::string> findOracleDataSource(const std::string& server);

}  // namespace ado::odbc
