#include "odbc/block_reading.h"

#include "odbc/data_sources.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace odbc {
namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

bool isSwitchedOn(std::string_view value) {
    if (std::atoi(std::string(value).c_str()) != 0) return true;
    const std::string word = lowerCase(trimmed(value));
    return word == "yes" || word == "true" || word == "on";
}

std::optional<std::string> blockReadingKeys(std::string_view dataSource) {
    if (dataSource.empty() || !isPostgresDriverFile(driverFileOf(dataSource))) return std::nullopt;
    if (!profileString(dataSource, "UseDeclareFetch", "odbc.ini").empty()) return std::nullopt;
    return "UseDeclareFetch=1;Fetch=" + std::to_string(kDeclareFetchRows);
}

}  // namespace odbc
