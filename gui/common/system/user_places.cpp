#include "common/system/user_places.h"

#include "automation/vb_text.h"
#include "odbc/data_sources.h"
#include "odbc/driver_info.h"
#include "registry/odbc_config.h"
#include "registry/user_folders.h"

namespace tarnwick {

std::string OwnProgramFolder() {
    const std::string folder = registry::programFolder();
    registry::ensureOwnFolder(folder);
    return folder;
}

std::string UserOdbcIniPath() { return registry::odbc::userOdbcIniPath(); }

std::vector<std::string> DataSourceNames() {
    std::vector<std::string> names;
    try {
        for (const odbc::DataSource& source : odbc::dataSources())
            if (!automation::Trim(source.name).empty()) names.push_back(source.name);
    } catch (...) {
        // the list holds what the driver manager gave before it failed
    }
    return names;
}

bool IsSqliteDataSource(const std::string& dataSource) {
    try {
        return odbc::isSqliteDriverFile(odbc::driverFileOf(dataSource));
    } catch (...) {  // a driver manager that cannot tell knows no such data source
        return false;
    }
}

}  // namespace tarnwick
