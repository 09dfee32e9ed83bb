#pragma once
// The kind of an ODBC data source, told by the driver registered for it, and where its
// data lies.

#include <cstdint>
#include <string>

namespace zelk {

enum OdbcDsnClass : std::uint8_t {
    kDsnDesktopDatabase = 0,  // an Access (here: SQLite) database file; location: the file
    kDsnDesktopFiles = 1,     // another file source of the desktop driver; location: folder and pattern
    kDsnSqlServer = 2,        // location: the server
    kDsnOracle = 3,           // location: the server or connect string
    kDsnDb2 = 4,              // location: the connect string
    kDsnOther = 5,            // location: ""
    kDsnNoDriver = 6,         // no Driver value: location unchanged
};

// The class of the data source; location and driverFile (the driver library's file name,
// lower case) are set as the class table says.
std::uint8_t ClassifyOdbcDsn(const std::string& name, std::string& location, std::string& driverFile);

}  // namespace zelk
