#include "data_source_reading.h"

#include "automation/vb_text.h"
#include "odbc/block_reading.h"
#include "odbc/data_sources.h"
#include "odbc/driver_connection_text.h"
#include "odbc/sqlite_busy_wait.h"
#include "sqltext/connection_string.h"

namespace vumo {
namespace {

// The driver connection text with the keys the program adds; none when the data source is
// reached by name, user and password as they stand (SQLConnect): when no key is added, or
// when the driver cannot read a value of the text back as itself. A database of the caller's
// stands over the data source's own, which SQLConnect cannot say: then a value the driver
// cannot read is refused (odbc::UnwritableValue).
std::optional<std::string> driverTextWith(const ConnectionTarget& target, const std::string& keys) {
    if (target.database.empty() && keys.empty()) return std::nullopt;
    sqltext::ConnectionPairs pairs{{"DSN", target.dataSource}};
    if (!target.database.empty()) pairs.emplace_back("DATABASE", target.database);
    // An empty user or password leaves the data source's own.
    if (!target.user.empty()) pairs.emplace_back("UID", target.user);
    if (!target.password.empty()) pairs.emplace_back("PWD", target.password);
    const std::optional<std::string> text = odbc::driverConnectionTextOrNames(pairs);
    if (!text || keys.empty()) return text;
    return *text + ";" + keys;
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
