/*
 * Looks up what the ODBC installation knows: data sources, installed drivers and single entries of
 * the ini files. A driver file is found in steps: a data source's Driver entry in odbc.ini gives a
 * driver name or a file, and a name is then looked up among the installed drivers for its file in
 * odbcinst.ini. A listing that cannot be had comes back empty.
 */
#include "odbc/data_sources.h"

#include "odbc/environment.h"

#include <odbcinst.h>
#include <sqlext.h>

#include <strings.h>

#include <algorithm>

namespace odbc {
namespace {

// profileString stops growing its buffer here: starting at 1024 and multiplying by 4, the sixth
// size is exactly 1048576.
constexpr std::size_t kLargestProfileValue = 1u << 20;

}  // namespace

std::vector<DataSource> dataSources() {
    std::vector<DataSource> sources;
    EnvironmentHandle environment;
    try {
        environment = makeEnvironment();
    } catch (const std::exception&) {
        return sources;
    }
    // The user's sources come first, then the system's. direction is a copy, so setting it to
    // SQL_FETCH_NEXT goes on within one group and leaves the outer loop alone.
    for (SQLUSMALLINT direction : {SQL_FETCH_FIRST_USER, SQL_FETCH_FIRST_SYSTEM}) {
        SQLCHAR name[SQL_MAX_DSN_LENGTH + 1] = {};
        SQLCHAR driver[1024] = {};
        SQLSMALLINT nameLength = 0, driverLength = 0;
        while (SQL_SUCCEEDED(SQLDataSources(environment.get(), direction, name, sizeof name, &nameLength, driver,
                                            sizeof driver, &driverLength))) {
            sources.push_back({reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(driver)});
            direction = SQL_FETCH_NEXT;
        }
    }
    return sources;
}

std::vector<std::string> installedDrivers() {
    // The size given to the call must fit a 16-bit WORD: 65534 does, 65536 would turn into 0.
    std::vector<char> buffer(1 << 16, '\0');
    WORD used = 0;
    std::vector<std::string> names;
    if (!SQLGetInstalledDrivers(buffer.data(), static_cast<WORD>(buffer.size() - 2), &used)) return names;
    // The names stand one after another, each ended by a NUL, and an empty name ends the list:
    // "PostgreSQL", "SQLite" are read at 0 and 11, and the loop stops at 18.
    for (std::size_t at = 0; at < buffer.size() && buffer[at] != '\0';) {
        std::string name(buffer.data() + at);
        at += name.size() + 1;
        names.push_back(std::move(name));
    }
    return names;
}

std::string profileString(std::string_view section, std::string_view key, const char* file) {
    const std::string sectionText(section), keyText(key);
    std::vector<char> buffer(1024);
    for (;;) {
        const int length = SQLGetPrivateProfileString(sectionText.c_str(), keyText.c_str(), "", buffer.data(),
                                                      static_cast<int>(buffer.size()), file);
        if (length < 0) return "";
        // A length of size - 1 may mean a cut value, so 1023 characters in 1024 bytes are read
        // again with 4096. At the limit the value is returned as far as it fits.
        if (static_cast<std::size_t>(length) + 1 < buffer.size() || buffer.size() >= kLargestProfileValue)
            return std::string(buffer.data(),
                               std::min<std::size_t>(static_cast<std::size_t>(length), buffer.size() - 1));
        buffer.resize(buffer.size() * 4);
    }
}

std::string driverFileOf(std::string_view dataSource) {
    if (dataSource.empty()) return "";
    return driverFileOfDriver(profileString(dataSource, "Driver", "odbc.ini"));
}

// A name is matched to the installed drivers without regard to case. Text that leads to no file
// there is returned unchanged, so a path written directly in odbc.ini comes through.
std::string driverFileOfDriver(std::string_view driver) {
    if (driver.empty()) return "";
    const std::string name(driver);
    for (const std::string& installed : installedDrivers()) {
        if (strcasecmp(installed.c_str(), name.c_str()) != 0) continue;
        std::string file = profileString(installed, "Driver", "odbcinst.ini");
        if (!file.empty()) return file;
    }
    return name;
}

}  // namespace odbc
