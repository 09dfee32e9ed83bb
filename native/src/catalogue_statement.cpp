/*
 * Turns a pseudo-statement's text into a catalogue call on the statement's own handle, leaving the
 * result there for the caller to fetch. The first word selects the function and the second is the
 * table for the key functions; SQLTables takes its list of table types from the parentheses
 * instead. Driver errors are raised through the statement's check.
 */
#include "catalogue_statement.h"

#include <sqlext.h>

#include <optional>
#include <string>

#include "automation/vb_text.h"
#include "query_object.h"
#include "sql_text.h"
#include "sqltext/scanner.h"
#include "text_copy.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// Points into the caller's string, which must stay alive and unchanged until the catalogue call
// returns.
SQLCHAR* argument(std::optional<std::string>& value) {
    return value ? reinterpret_cast<SQLCHAR*>(value->data()) : nullptr;
}

SQLSMALLINT argumentLength(const std::optional<std::string>& value) { return value ? SQL_NTS : 0; }

// The table types between the first "(" and the next ")"; none when empty, missing or ALL.
std::optional<std::string> tableTypes(const std::string& text) {
    const size_t open = text.find('(');
    if (open == text.npos) return std::nullopt;
    const size_t close = text.find(')', open + 1);
    if (close == text.npos) return std::nullopt;
    // Keeps the commas, so SQLTables(TABLE,VIEW) gives TABLE,VIEW as a single argument; the words
    // split by the caller would have lost them.
    std::string types = text.substr(open + 1, close - open - 1);
    if (types.empty() || automation::equalsNoCase(types, "ALL")) return std::nullopt;
    return types;
}

}  // namespace

SQLRETURN runCatalogueFunction(QueryObject& statement) {
    const std::string& text = statement.pseudoStatement();
    const std::vector<std::string> words = splitTokens(text, " (,)");
    if (words.empty()) raiseError(ErrorCode::Internal);
    std::optional<std::string> table;
    if (words.size() > 1) table = words[1];
    SQLHSTMT handle = statement.handle();
    // Only the beginning is compared, without regard to case, so the singular SQLPrimaryKey works
    // too.
    if (sqltext::startsWithAsciiNoCase(words[0], "SQLPrimaryKey")) {
        return statement.check(SQLPrimaryKeys(handle, nullptr, 0, nullptr, 0, argument(table), argumentLength(table)),
                               "SQLPrimaryKeys");
    }
    if (sqltext::startsWithAsciiNoCase(words[0], "SQLForeignKey")) {
        // The table is passed as the primary-key side, so the rows are the foreign keys that refer
        // to it.
        return statement.check(SQLForeignKeys(handle, nullptr, 0, nullptr, 0, argument(table), argumentLength(table),
                                              nullptr, 0, nullptr, 0, nullptr, 0),
                               "SQLForeignKeys");
    }
    if (sqltext::startsWithAsciiNoCase(words[0], "SQLTables")) {
        std::optional<std::string> types = tableTypes(text);
        return statement.check(
            SQLTables(handle, nullptr, 0, nullptr, 0, nullptr, 0, argument(types), argumentLength(types)), "SQLTables");
    }
    raiseError(ErrorCode::Internal);
}

}  // namespace vumo
