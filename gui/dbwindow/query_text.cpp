/*
 * Builds and rewrites statement texts, and the message and file name that go with them, from plain
 * strings without shared state. Where both apply, the DESC rewrite must come before the alias
 * prefix.
 */
#include "dbwindow/query_text.h"

#include "common/helpers/sql_text_helpers.h"

#include "automation/vb_text.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/text_values.h"

namespace tarnwick {
namespace {

constexpr std::string_view kDescribe = "DESC";

bool isFileNameCharacter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::string WithAliasPrefix(const std::string& text, const std::string& aliasName) {
    // For alias "ora", "ORA : SELECT 1" is returned as it is, while "SELECT ':x'" gets the prefix
    // because "SELECT '" is not the alias.
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos && automation::equalsNoCase(TrimWhitespace(text.substr(0, colon)), aliasName))
        return text;
    return aliasName + ": " + text;
}

std::optional<std::string> OracleDescribeQuery(const std::string& text) {
    // Positions count from 1, so 1 means the very start of the text.
    if (zelk::FindSqlKeywordAnyLength(1, text, kDescribe) != 1) return std::nullopt;
    std::string rest = TrimWhitespace(text.substr(kDescribe.size()));
    // Cuts after the first name: "desc emp x" asks for 'EMP'.
    if (const std::size_t blank = rest.find_first_of(" \t\r\n"); blank != std::string::npos)
        rest = TrimWhitespace(rest.substr(0, blank));
    return "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, NULLABLE FROM ALL_TAB_COLUMNS WHERE TABLE_NAME=" +
           zelk::TextLiteral(automation::UCase(rest)) + " ORDER BY COLUMN_ID";
}

std::string OmittedLongFieldsMessage(const std::vector<std::string>& longColumns) {
    if (longColumns.empty()) return {};
    const std::string list = automation::Join(longColumns, ", ");
    const bool plural = list.find(',') != std::string::npos;
    return std::string(plural ? "long var fields " : "long var field ") + list + " will not be retrieved";
}

std::string FileNameSafe(const std::string& name) {
    std::string safe = name;
    // Works byte by byte, so a two-byte UTF-8 letter becomes "__".
    for (char& c : safe)
        if (!isFileNameCharacter(static_cast<unsigned char>(c))) c = '_';
    return safe;
}

}  // namespace tarnwick
