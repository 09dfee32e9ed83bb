#pragma once
// The rules of a validation. An expression rule is a condition over the columns of the
// validation query; a look-up rule, written "Unique(fields)" or "Inside(fields, 'query')",
// checks the combination of the named fields against the rows of a look-up statement that
// runs once, before the validation query: a uniqueness check passes when the combination is
// not among the table's duplicated ones, a membership check when it is among the rows of the
// quoted query.

#include "automation/variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ado {
class Recordset;
}

namespace zelk {

class EngineLog;
class EngineLog;
class StatementRunner;

// The rows of a look-up statement, kept in the order in which their values compare, so that
// each row of the validation is looked up without another statement.
class LookupRows {
public:
    // The values of the columns (names of the look-up result, in the order of the rule's
    // fields) of every row of the look-up result.
    LookupRows(ado::Recordset& rows, const std::vector<std::string>& columns);

    // True when a look-up row holds the values: each one compared with its column as a filter
    // compares a literal with a field (texts without regard to case, numbers by value), a value
    // that cannot be taken in the column's type matching nothing. No value may be Null.
    bool contains(const std::vector<automation::Variant>& values) const;

private:
    std::vector<std::vector<automation::Variant>> rows_;
    std::vector<automation::VarType> kinds_;  // of each column's values; Empty when all are Null
};

enum class RuleKind : std::int16_t { Expression = 0, Uniqueness = 1, Membership = 2 };

struct RuleState {
    RuleKind kind = RuleKind::Expression;
    std::vector<std::string> fields;  // columns of the validation query, at most 11
    std::shared_ptr<const LookupRows> lookup;

    bool isLookup() const { return kind != RuleKind::Expression; }
};

// The rule with CR, LF and TAB made blanks, trimmed.
std::string NormaliseRule(std::string_view rule);

// The names of a look-up query's columns: its select list (between the first "SELECT" and
// the first " FROM ", any case) split at ",", each item reduced to what follows its last
// blank ("x AS y" gives y, "t.x" stays t.x). Raises engine message 45 after the message box
// "Invalid query: " and the query when either word is missing.
std::vector<std::string> LookupColumnNames(EngineLog& log, std::string_view query);

// When the rule begins with keyword ("Unique(" or "Inside(", any case): fills the state and
// runs the rule's look-up statement into it, through the application database, and returns
// True; table is the validation's source table, whose duplicates a uniqueness check reads.
// Returns False, leaving the state as it was, for any other rule. A rule that names no field
// or more than 11, and a membership check whose query gives fewer columns than it names
// fields, raise engine message 43 with the rule.
bool ParseRule(StatementRunner& runner, EngineLog& log, std::string_view rule, std::string_view keyword,
               RuleState& state, const std::string& table);

// A look-up rule's fields as positions of the validation query's result (a name "t.x" that
// names no field finds x).
std::vector<std::size_t> RuleFieldPositions(const ado::Recordset& rows, const RuleState& state);
// Whether the current row of rows passes the look-up rule whose fields are at the positions.
bool RowPassesRule(const ado::Recordset& rows, const std::vector<std::size_t>& positions, const RuleState& state);

}  // namespace zelk
