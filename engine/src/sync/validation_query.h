#pragma once
// What both validations share: the source (a table, or a query whose select list begins with
// the key columns), the rules parsed into the columns they add to the validation query, the
// query itself, and the texts of the log.

#include "sync/validation_rules.h"

#include "automation/variant.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ado {
class Recordset;
}

namespace zelk {

class EngineLog;
class StatementRunner;

struct ValidationSource {
    bool isQuery = false;
    std::string table;  // the table, or the name that follows the query's FROM
    std::string head;   // a query's text before its FROM
    std::string tail;   // a query's text from its FROM on
};

// A text that, trimmed, begins with "SELECT " (any case) is a query; anything else names a
// table. Raises engine message 45 for a query without FROM.
ValidationSource AnalyseValidationSource(std::string_view tableOrQuery);

// The key names of the comma-separated list, trimmed, empty ones dropped.
std::vector<std::string> SplitKeyFields(std::string_view keyFields);

struct ParsedRules {
    std::vector<RuleState> states;         // one per rule, in rule order
    std::string ruleColumns;               // ", " and the column of each expression rule, in order
    std::vector<std::string> extraFields;  // look-up rules' fields the select list lacks
    std::size_t expressionRules = 0;
};

// The column that an expression rule adds to the select list, given the rule as the caller
// wrote it and its number (from 1).
using RuleColumn = std::function<std::string(const std::string& rule, std::size_t ruleNumber)>;

// Parses every rule (running the look-up statements of the look-up rules) and collects the
// columns the validation query needs; keyNames are the columns already selected.
ParsedRules ParseRules(StatementRunner& runner, EngineLog& log, const std::vector<std::string>& rules,
                       std::vector<std::string> keyNames, const std::string& table, const RuleColumn& ruleColumn);

// "SELECT keys, rule columns, extra fields FROM table", or the query with the rule columns and
// extra fields put at the end of its select list; "[alias]." prefixes lower-cased.
std::string ValidationQuery(const ValidationSource& source, const std::string& keyFields, const ParsedRules& rules);

// The position (from 0) in the validation query's result of each expression rule's column,
// by rule position; none for a look-up rule. The rule columns and the extra fields end the
// select list, so they are counted from its end.
std::vector<std::optional<std::size_t>> ExpressionRuleColumns(const ado::Recordset& rows, const ParsedRules& rules);

// "Row(" and the current row's first keyCount values as texts (NULL for a null value) joined by
// ", ", and ")"; when closeAlways is False no ")" is added to a text that ends with one.
std::string RowText(const ado::Recordset& rows, std::size_t keyCount, bool closeAlways);
// The same text appended to out.
void AppendRowText(std::string& out, const ado::Recordset& rows, std::size_t keyCount, bool closeAlways);
// The same text of key values already read from the row.
void AppendRowText(std::string& out, const std::vector<automation::Variant>& keyValues, bool closeAlways);

}  // namespace zelk
