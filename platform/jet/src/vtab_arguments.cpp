// The key='value' arguments that a module's CREATE VIRTUAL TABLE statement gives it.

#include "automation/vb_text.h"
#include "jet/error.h"
#include "sql_scanner.h"
#include "vtab_support.h"

#include <cstring>

namespace jet {

// Keeps the pairs in the order written and does not reject a repeated key: optional and required
// see the first one, all returns every one.
ModuleArguments::ModuleArguments(int argc, const char* const* argv) {
    for (int i = 3; i < argc; ++i) {
        const std::string_view argument = sql::trimBlanks(argv[i]);
        // Only the first equals sign splits, so a value may hold more of them: path='a=b' gives
        // the key path and the value a=b.
        const std::size_t equals = argument.find('=');
        if (equals == std::string_view::npos) throw Error("module argument without a value");
        const std::string key = automation::LCase(sql::trimBlanks(argument.substr(0, equals)));
        std::string_view value = sql::trimBlanks(argument.substr(equals + 1));
        std::string unquoted;
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
            // Walks between the outer quotes and steps over the second quote of each doubled pair,
            // so 'it''s' becomes it's. A value without quotes at both ends is taken as it stands.
            for (std::size_t j = 1; j + 1 < value.size(); ++j) {
                unquoted += value[j];
                if (value[j] == '\'') ++j;
            }
        } else {
            unquoted = std::string(value);
        }
        values_.emplace_back(key, std::move(unquoted));
    }
}

// The comparison is exact while the stored keys are lower-cased, so callers must ask with a
// lower-case key.
std::optional<std::string> ModuleArguments::optional(std::string_view key) const {
    for (const auto& [k, v] : values_)
        if (k == key) return v;
    return std::nullopt;
}

std::string ModuleArguments::required(std::string_view key) const {
    if (auto value = optional(key)) return *value;
    throw Error("module argument " + std::string(key) + " is missing");
}

std::vector<std::string> ModuleArguments::all(std::string_view key) const {
    std::vector<std::string> found;
    for (const auto& [k, v] : values_)
        if (k == key) found.push_back(v);
    return found;
}

void declareColumns(sqlite3* db, const std::vector<ColumnDeclaration>& columns) {
    if (columns.empty()) throw Error("the table has no columns");
    // SQLite ignores the table name in a declared schema, so x serves for every module.
    std::string sql = "CREATE TABLE x(";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += sql::quoteIdentifier(columns[i].name) + " " + columns[i].type;
    }
    sql += ")";
    if (sqlite3_declare_vtab(db, sql.c_str()) != SQLITE_OK)
        throw Error(std::string("cannot declare the table's columns: ") + sqlite3_errmsg(db));
}

// Passing the text through "%s" keeps percent signs in it from being read as formats.
char* sqliteOwnedText(const std::string& text) { return sqlite3_mprintf("%s", text.c_str()); }

void setError(sqlite3_vtab* vtab, const std::string& text) {
    // The earlier message must be freed before the pointer is overwritten or it would leak;
    // sqlite3_free accepts null.
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqliteOwnedText(text);
}

}  // namespace jet
