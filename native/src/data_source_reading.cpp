#include "data_source_reading.h"

#include <cstdlib>

#include "automation/vb_text.h"
#include "odbc/data_sources.h"

namespace vumo {
namespace {

// An odbc.ini switch as the drivers read it: a number other than 0, or yes, true or on.
bool isSwitchedOn(const std::string& value) {
    if (std::atoi(value.c_str()) != 0) return true;
    const std::string word = automation::Trim(value);
    return automation::equalsNoCase(word, "yes") || automation::equalsNoCase(word, "true") ||
           automation::equalsNoCase(word, "on");
}

// The parts of OpenDatabase never hold ";" or blanks; a brace would start a quoted value that
// drivers read in different ways, so a text with one is not written at all.
bool fitsDriverText(std::string_view value) { return value.find_first_of("{}") == std::string_view::npos; }

std::optional<std::string> blockReadingText(const ConnectionTarget& target) {
    if (!fitsDriverText(target.dataSource) || !fitsDriverText(target.user) || !fitsDriverText(target.password))
        return std::nullopt;
    std::string text = "DSN=" + target.dataSource;
    // An empty user or password leaves the data source's own.
    if (!target.user.empty()) text += ";UID=" + target.user;
    if (!target.password.empty()) text += ";PWD=" + target.password;
    text += ";UseDeclareFetch=1;Fetch=" + std::to_string(kDeclareFetchRows);
    return text;
}

}  // namespace

bool isPostgresDriverFile(std::string_view file) {
    return automation::LCase(file).find("psqlodbc") != std::string::npos;
}

DataSourceReading dataSourceReading(const ConnectionTarget& target) {
    if (target.desktopFile) return {std::nullopt, true};
    const std::string driver = automation::LCase(odbc::driverFileOf(target.dataSource));
    if (isPostgresDriverFile(driver)) {
        const std::string own = odbc::profileString(target.dataSource, "UseDeclareFetch", "odbc.ini");
        if (!own.empty()) return {std::nullopt, isSwitchedOn(own)};
        std::optional<std::string> text = blockReadingText(target);
        return {text, text.has_value()};
    }
    if (driver.find("sqlite3odbc") != std::string::npos)
        return {std::nullopt, isSwitchedOn(odbc::profileString(target.dataSource, "StepAPI", "odbc.ini"))};
    return {};
}

}  // namespace vumo
