#pragma once
// The user's ODBC data sources and installed drivers, as unixODBC keeps them (odbc.ini and
// odbcinst.ini, user and system).

#include <string>
#include <string_view>
#include <vector>

namespace registry::odbc {

// The user's own odbc.ini, where unixODBC keeps user data sources: $ODBCINI when set, else
// ~/.odbc.ini; "" when neither is known.
std::string userOdbcIniPath();

// Data-source names, user data sources first, each name once.
std::vector<std::string> dataSourceNames();

// Names of the installed drivers (sections of odbcinst.ini).
std::vector<std::string> installedDrivers();

// A value of a data source's odbc.ini section; "" when it is missing.
std::string dataSourceValue(std::string_view dataSource, std::string_view key);

// A value of a driver's odbcinst.ini section; "" when it is missing.
std::string driverValue(std::string_view driver, std::string_view key);

// The library file of a data source's driver: the "Driver" of odbcinst.ini when the data
// source names an installed driver, else the data source's own "Driver" value (a path).
std::string driverFileOf(std::string_view dataSource);

}  // namespace registry::odbc
