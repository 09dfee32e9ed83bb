#pragma once
// The data sources and drivers that the driver manager knows (unixODBC's odbc.ini and
// odbcinst.ini, the user's and the system's).

#include <string>
#include <string_view>
#include <vector>

namespace odbc {

struct DataSource {
    std::string name;
    std::string driver;  // the driver's description, as odbcinst.ini names it
};

// The user's data sources, then the system's, in the driver manager's order. Empty when the
// driver manager gives none.
std::vector<DataSource> dataSources();

// The installed drivers' names (sections of odbcinst.ini).
std::vector<std::string> installedDrivers();

// A value of a section of "odbc.ini" or "odbcinst.ini", whole; "" when it is missing.
std::string profileString(std::string_view section, std::string_view key, const char* file);

// The library file of a data source's driver: the "Driver" of odbcinst.ini when the data
// source names an installed driver (compared without regard to ASCII case), else the data
// source's own "Driver" value (a path); "" for an unknown data source.
std::string driverFileOf(std::string_view dataSource);
// The library file of a driver named as a connection string's DRIVER names it: an installed
// driver's "Driver" of odbcinst.ini (compared without regard to ASCII case), else the name
// itself (a path).
std::string driverFileOfDriver(std::string_view driver);

}  // namespace odbc
