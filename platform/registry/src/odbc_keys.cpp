// HKEY_LOCAL_MACHINE\SOFTWARE\ODBC\ODBC.INI and ...\ODBCINST.INI, answered by unixODBC.
// As in the registry, a data source's "Driver" value is the driver's library file.

#include "key_source.h"
#include "registry/odbc_config.h"

#include <algorithm>

namespace registry {
namespace {

constexpr std::string_view kDataSourcesKey = "ODBC Data Sources";
// The name under which the Windows program looks for Oracle's own ODBC driver; Oracle's
// Linux client registers its driver under a versioned name, so the first installed driver
// whose library is Oracle's (libsqora) answers for it.
constexpr std::string_view kOracleDriverName = "Oracle ODBC Driver";

bool listed(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return equalsNoCase(n, name); });
}

std::optional<Value> nonEmpty(std::string text) {
    if (text.empty()) return std::nullopt;
    return textValue(std::move(text));
}

class OdbcIniKeys final : public KeySource {
public:
    bool hasKey(const KeyNames& names) const override {
        if (names.empty()) return true;
        if (names.size() != 1) return false;
        return equalsNoCase(names[0], kDataSourcesKey) || listed(odbc::dataSourceNames(), names[0]);
    }

    std::optional<Value> value(const KeyNames& names, std::string_view name) const override {
        if (names.size() != 1 || name.empty()) return std::nullopt;
        if (equalsNoCase(names[0], kDataSourcesKey)) return nonEmpty(odbc::dataSourceValue(name, "Driver"));
        if (equalsNoCase(name, "Driver")) return nonEmpty(odbc::driverFileOf(names[0]));
        return nonEmpty(odbc::dataSourceValue(names[0], name));
    }

    std::vector<std::string> subkeys(const KeyNames& names) const override {
        if (!names.empty()) return {};
        return odbc::dataSourceNames();
    }
};

std::string installedDriverName(std::string_view name) {
    const auto drivers = odbc::installedDrivers();
    for (const auto& driver : drivers)
        if (equalsNoCase(driver, name)) return driver;
    if (equalsNoCase(name, kOracleDriverName))
        for (const auto& driver : drivers)
            if (automation::LCase(odbc::driverValue(driver, "Driver")).find("sqora") != std::string::npos)
                return driver;
    return "";
}

class OdbcInstKeys final : public KeySource {
public:
    bool hasKey(const KeyNames& names) const override {
        if (names.empty()) return true;
        return names.size() == 1 && !installedDriverName(names[0]).empty();
    }

    std::optional<Value> value(const KeyNames& names, std::string_view name) const override {
        if (names.size() != 1 || name.empty()) return std::nullopt;
        std::string driver = installedDriverName(names[0]);
        if (driver.empty()) return std::nullopt;
        return nonEmpty(odbc::driverValue(driver, name));
    }

    std::vector<std::string> subkeys(const KeyNames& names) const override {
        if (!names.empty()) return {};
        return odbc::installedDrivers();
    }
};

}  // namespace

const KeySource& odbcIniKeys() {
    static const OdbcIniKeys keys;
    return keys;
}

const KeySource& odbcInstKeys() {
    static const OdbcInstKeys keys;
    return keys;
}

}  // namespace registry
