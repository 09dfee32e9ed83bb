/*
 * Goes through the ODBC data sources in the order they are listed and gives the first whose driver
 * name contains "oracle", whatever the case, and whose odbc.ini settings name the wanted server.
 */
#include "oracle_data_source.h"

#include "automation/vb_text.h"
#include "odbc/data_sources.h"

namespace ado::odbc {
namespace {

bool reachesServer(const std::string& dataSource, const std::string& server) {
    // One key whose whole value equals the server's name is enough.
    for (const char* key : {"ServerName", "Server", "DBQ", "Database", "TNSNamesEntry"})
        if (automation::equalsNoCase(::odbc::profileString(dataSource, key, "odbc.ini"), server)) return true;
    return false;
}

}  // namespace

std::optional<std::string> findOracleDataSource(const std::string& server) {
    for (const auto& source : ::odbc::dataSources()) {
        if (automation::InStr(source.driver, "oracle", automation::CompareMethod::Text) > 0 &&
            reachesServer(source.name, server))
            return source.name;
    }
    return std::nullopt;
}

}  // namespace ado::odbc
