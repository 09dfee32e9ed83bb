/*
 * Decides whether a psqlODBC data source is given keys for fetching in portions, and reads switch
 * values.
 */
#include "odbc/block_reading.h"

#include "odbc/data_sources.h"
#include "sqltext/scanner.h"

#include <cstdlib>

namespace odbc {

bool isSwitchedOn(std::string_view value) {
    // A leading number other than zero is enough, so "1" and "2x" are on; "0" goes on to the words
    // and is off.
    if (std::atoi(std::string(value).c_str()) != 0) return true;
    const std::string_view word = sqltext::trimBlanks(value);
    return sqltext::equalsAsciiNoCase(word, "yes") || sqltext::equalsAsciiNoCase(word, "true") ||
           sqltext::equalsAsciiNoCase(word, "on");
}

std::optional<std::string> blockReadingKeys(std::string_view dataSource) {
    if (dataSource.empty() || !isPostgresDriverFile(driverFileOf(dataSource))) return std::nullopt;
    // The entry's own setting wins, even "0".
    if (!profileString(dataSource, "UseDeclareFetch", "odbc.ini").empty()) return std::nullopt;
    return "UseDeclareFetch=1;Fetch=" + std::to_string(kDeclareFetchRows);
}

}  // namespace odbc
