#pragma once
// Where the user's things lie outside the program's own files, as the windows read them: the
// program folder, the driver manager's data sources and the user's odbc.ini.

#include <string>
#include <vector>

namespace tarnwick {

// The user's program folder, made when missing; throws FolderError (with a message that names
// the folder and the reason) when it is no folder of the user's that the user can write.
std::string OwnProgramFolder();

// The user's own odbc.ini, where the driver manager keeps user data sources; "" when it is not
// known.
std::string UserOdbcIniPath();

// The names of the driver manager's data sources, the user's first, blank names left out;
// none when the driver manager cannot list them.
std::vector<std::string> DataSourceNames();

// Whether the data source's driver is the SQLite3 driver, which makes the database file that a
// connection names when the file is missing; false when the data source is not known.
bool IsSqliteDataSource(const std::string& dataSource);

}  // namespace tarnwick
