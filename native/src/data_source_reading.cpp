#include "data_source_reading.h"

#include "automation/vb_text.h"
#include "odbc/block_reading.h"
#include "odbc/data_sources.h"
#include "odbc/sqlite_busy_wait.h"

namespace vumo {
namespace {

// The parts of OpenDatabase never hold ";" or blanks; a brace would start a quoted value that
// drivers read in different ways, so a text with one is not written at all.
bool fitsDriverText(std::string_view value) { return value.find_first_of("{}") == std::string_view::npos; }

std::optional<std::string> driverTextWith(const ConnectionTarget& target, const std::string& keys) {
    if (!fitsDriverText(target.dataSource) || !fitsDriverText(target.user) || !fitsDriverText(target.password))
        return std::nullopt;
    std::string text = "DSN=" + target.dataSource;
    // An empty user or password leaves the data source's own.
    if (!target.user.empty()) text += ";UID=" + target.user;
    if (!target.password.empty()) text += ";PWD=" + target.password;
    return text + ";" + keys;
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
        return {std::nullopt,
                odbc::isSwitchedOn(odbc::profileString(target.dataSource, "UseDeclareFetch", "odbc.ini"))};
    }
    if (odbc::isSqliteDriverFile(driver)) {
        const bool steps = odbc::isSwitchedOn(odbc::profileString(target.dataSource, "StepAPI", "odbc.ini"));
        const auto keys = odbc::sqliteBusyTimeoutKeys(target.dataSource);
        return {keys ? driverTextWith(target, *keys) : std::nullopt, steps};
    }
    return {};
}

}  // namespace vumo
