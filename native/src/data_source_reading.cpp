#include "data_source_reading.h"

#include "automation/vb_text.h"
#include "odbc/block_reading.h"
#include "odbc/data_sources.h"
#include "odbc/sqlite_busy_wait.h"
#include "sqltext/connection_string.h"

namespace vumo {
namespace {

// A brace would start a quoted value that drivers read in different ways (psqlODBC keeps the
// braces of most values as part of the value), so a data source whose name, user or password
// holds one is reached by SQLConnect as it stands.
bool fitsDriverText(std::string_view value) { return value.find_first_of("{}") == std::string_view::npos; }

// The driver connection text with the keys the program adds; none when the data source is
// reached by name, user and password. A database of the caller's stands over the data source's
// own, which SQLConnect cannot say: then every value is written in braces where it needs them.
std::optional<std::string> driverTextWith(const ConnectionTarget& target, const std::string& keys) {
    const bool plain =
        fitsDriverText(target.dataSource) && fitsDriverText(target.user) && fitsDriverText(target.password);
    if (target.database.empty() && (keys.empty() || !plain)) return std::nullopt;
    std::string text = "DSN=" + sqltext::connectionStringValue(target.dataSource);
    if (!target.database.empty()) text += ";DATABASE=" + sqltext::connectionStringValue(target.database);
    // An empty user or password leaves the data source's own.
    if (!target.user.empty()) text += ";UID=" + sqltext::connectionStringValue(target.user);
    if (!target.password.empty()) text += ";PWD=" + sqltext::connectionStringValue(target.password);
    return keys.empty() ? text : text + ";" + keys;
}

}  // namespace

DataSourceReading dataSourceReading(const ConnectionTarget& target) {
    if (target.desktopFile) return {std::nullopt, true};
    const std::string driver = automation::LCase(odbc::driverFileOf(target.dataSource));
    if (odbc::isPostgresDriverFile(driver)) {
        if (const auto keys = odbc::blockReadingKeys(target.dataSource)) {
            std::optional<std::string> text = driverTextWith(target, *keys);
            return {text, text.has_value()};
        }
        return {driverTextWith(target, {}),
                odbc::isSwitchedOn(odbc::profileString(target.dataSource, "UseDeclareFetch", "odbc.ini"))};
    }
    if (odbc::isSqliteDriverFile(driver)) {
        const bool steps = odbc::isSwitchedOn(odbc::profileString(target.dataSource, "StepAPI", "odbc.ini"));
        const auto keys = odbc::sqliteBusyTimeoutKeys(target.dataSource);
        return {driverTextWith(target, keys.value_or(std::string())), steps};
    }
    return {driverTextWith(target, {}), false};
}

}  // namespace vumo
