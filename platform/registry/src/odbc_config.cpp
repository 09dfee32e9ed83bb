#include "registry/odbc_config.h"

#include "key_source.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <memory>

namespace registry::odbc {
namespace {

struct EnvironmentFree {
    void operator()(void* handle) const { SQLFreeHandle(SQL_HANDLE_ENV, handle); }
};
using Environment = std::unique_ptr<void, EnvironmentFree>;

Environment allocEnvironment() {
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return nullptr;
    Environment owner(env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return owner;
}

void addOnce(std::vector<std::string>& names, std::string name) {
    for (const auto& n : names)
        if (equalsNoCase(n, name)) return;
    names.push_back(std::move(name));
}

std::string profileString(std::string_view section, std::string_view key, const char* file) {
    const std::string sectionText(section), keyText(key);
    std::vector<char> buffer(1024);
    for (;;) {
        int length = SQLGetPrivateProfileString(sectionText.c_str(), keyText.c_str(), "", buffer.data(),
                                                static_cast<int>(buffer.size()), file);
        if (length < 0) return "";
        if (static_cast<std::size_t>(length) + 1 < buffer.size() || buffer.size() >= (1u << 20))
            return std::string(buffer.data(), std::min<std::size_t>(static_cast<std::size_t>(length), buffer.size() - 1));
        buffer.resize(buffer.size() * 4);
    }
}

}  // namespace

std::vector<std::string> dataSourceNames() {
    std::vector<std::string> names;
    Environment env = allocEnvironment();
    if (!env) return names;
    for (SQLUSMALLINT direction : {SQL_FETCH_FIRST_USER, SQL_FETCH_FIRST_SYSTEM}) {
        SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
        SQLCHAR description[1024];
        SQLSMALLINT nameLength = 0, descriptionLength = 0;
        while (SQL_SUCCEEDED(SQLDataSources(env.get(), direction, name, sizeof name, &nameLength, description,
                                            sizeof description, &descriptionLength))) {
            addOnce(names, reinterpret_cast<const char*>(name));
            direction = SQL_FETCH_NEXT;
        }
    }
    return names;
}

std::vector<std::string> installedDrivers() {
    std::vector<char> buffer(1 << 16, '\0');
    WORD used = 0;
    std::vector<std::string> names;
    if (!SQLGetInstalledDrivers(buffer.data(), static_cast<WORD>(buffer.size() - 2), &used)) return names;
    for (std::size_t at = 0; at < buffer.size() && buffer[at] != '\0';) {
        std::string name(buffer.data() + at);
        at += name.size() + 1;
        addOnce(names, std::move(name));
    }
    return names;
}

std::string dataSourceValue(std::string_view dataSource, std::string_view key) {
    if (dataSource.empty() || key.empty()) return "";
    return profileString(dataSource, key, "odbc.ini");
}

std::string driverValue(std::string_view driver, std::string_view key) {
    if (driver.empty() || key.empty()) return "";
    return profileString(driver, key, "odbcinst.ini");
}

std::string driverFileOf(std::string_view dataSource) {
    std::string driver = dataSourceValue(dataSource, "Driver");
    if (driver.empty()) return "";
    for (const auto& installed : installedDrivers())
        if (equalsNoCase(installed, driver)) {
            std::string file = driverValue(installed, "Driver");
            if (!file.empty()) return file;
        }
    return driver;
}

}  // namespace registry::odbc
