/*
 * Answers questions about data sources and drivers by passing them to the program's ::odbc
 * functions, and adds two rules of its own. Lists of names lose their duplicates, and empty
 * section or key names are answered with "" before any lookup.
 */
#include "registry/odbc_config.h"

#include "key_source.h"
#include "odbc/data_sources.h"

#include <cstdlib>

namespace registry::odbc {
namespace {

// The first spelling stays: "Lab" followed by "LAB" leaves just "Lab". The order of arrival is
// kept.
void addOnce(std::vector<std::string>& names, std::string name) {
    for (const auto& n : names)
        if (equalsNoCase(n, name)) return;
    names.push_back(std::move(name));
}

}  // namespace

std::string userOdbcIniPath() {
    // An empty ODBCINI counts as unset, and so does an empty HOME.
    if (const char* file = std::getenv("ODBCINI"); file && *file) return file;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.odbc.ini";
    return "";
}

std::vector<std::string> dataSourceNames() {
    std::vector<std::string> names;
    for (auto& source : ::odbc::dataSources()) addOnce(names, std::move(source.name));
    return names;
}

std::vector<std::string> installedDrivers() {
    std::vector<std::string> names;
    for (auto& name : ::odbc::installedDrivers()) addOnce(names, std::move(name));
    return names;
}

std::string dataSourceValue(std::string_view dataSource, std::string_view key) {
    if (dataSource.empty() || key.empty()) return "";
    return ::odbc::profileString(dataSource, key, "odbc.ini");
}

std::string driverValue(std::string_view driver, std::string_view key) {
    if (driver.empty() || key.empty()) return "";
    return ::odbc::profileString(driver, key, "odbcinst.ini");
}

std::string driverFileOf(std::string_view dataSource) { return ::odbc::driverFileOf(dataSource); }

}  // namespace registry::odbc
