#include "oracle_data_source.h"

#include "odbc_check.h"
#include "odbc_handles.h"

#include <odbcinst.h>
#include <sqlext.h>

#include <algorithm>

namespace ado::odbc {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

std::string profileValue(const std::string& dataSource, const char* key) {
    char value[512] = {};
    SQLGetPrivateProfileString(dataSource.c_str(), key, "", value, sizeof value, "odbc.ini");
    return value;
}

bool reachesServer(const std::string& dataSource, const std::string& server) {
    for (const char* key : {"ServerName", "Server", "DBQ", "Database", "TNSNamesEntry"})
        if (lower(profileValue(dataSource, key)) == lower(server)) return true;
    return false;
}

}  // namespace

std::optional<std::string> findOracleDataSource(const std::string& server) {
    EnvironmentHandle environment(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    check(SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          environment, "SQLSetEnvAttr");
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR name[SQL_MAX_DSN_LENGTH + 1] = {};
        SQLCHAR driver[256] = {};
        SQLSMALLINT nameLength = 0, driverLength = 0;
        SQLRETURN rc = SQLDataSources(environment.get(), direction, name, sizeof name, &nameLength, driver,
                                      sizeof driver, &driverLength);
        if (check(rc, environment, "SQLDataSources") == SQL_NO_DATA) return std::nullopt;
        direction = SQL_FETCH_NEXT;
        std::string dataSource = reinterpret_cast<const char*>(name);
        if (lower(reinterpret_cast<const char*>(driver)).find("oracle") != std::string::npos &&
            reachesServer(dataSource, server))
            return dataSource;
    }
}

}  // namespace ado::odbc
