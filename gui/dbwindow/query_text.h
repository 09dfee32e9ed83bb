#pragma once
// The statement texts a database window builds before it hands a statement to the guarded
// query runner: its alias prefix, Oracle's DESC shortcut on the data dictionary, and the
// SELECT of a table's columns. Plain text only: nothing here calls a database.

#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// "alias: text", unless the text already names the alias: the trimmed text before its first
// colon equals the alias name without regard to case. A colon inside a literal or later in the
// text does not count as a prefix.
std::string WithAliasPrefix(const std::string& text, const std::string& aliasName);

// For a text that begins with the whole word DESC: the query of ALL_TAB_COLUMNS for the first
// name after it, upper-cased, as a literal with its quotes doubled; nothing otherwise.
std::optional<std::string> OracleDescribeQuery(const std::string& text);

// "SELECT a, b FROM table": the columns in order, each quoted by quoteName.
template <typename QuoteName>
std::string SelectColumnsQuery(const std::vector<std::string>& columns, const std::string& table, QuoteName quoteName) {
    std::string list;
    for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + quoteName(column);
    return "SELECT " + list + " FROM " + table;
}

// The message before a table's data is read without its long columns; "" for none.
std::string OmittedLongFieldsMessage(const std::vector<std::string>& longColumns);

// A name fit for a file name: every character other than a letter, a digit, "_" and "-"
// becomes "_", so a blob file named after an alias stays in the temporary folder.
std::string FileNameSafe(const std::string& name);

}  // namespace tarnwick
