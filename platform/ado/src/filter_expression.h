#pragma once
// ADO's filter criteria, parsed against a recordset's fields:
//   criteria := clause { (AND | OR) clause }     clause := "(" criteria ")" | comparison
//   comparison := field op value | field LIKE 'pattern' | field IS [NOT] NULL
// with op one of = <> < > <= >=, the field a name or [bracketed name], the value a 'text'
// (quotes doubled inside), a #date#, a number, TRUE, FALSE or NULL. AND binds closer than OR.
// Refused as ADO refuses them (adErrInvalidArgument): a parenthesised group of clauses joined by
// OR that is joined to another clause by AND, LIKE patterns with a wildcard (* or %) anywhere
// but at the end or at both ends, values that are field names, function calls or lists, NOT,
// and values that cannot be converted to the field's type. An unknown field raises
// adErrItemNotFound.

#include "ado/field_info.h"
#include "automation/variant.h"

#include <memory>
#include <string>
#include <vector>

namespace ado {

enum class CompareOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like, IsNull, IsNotNull };

struct Comparison {
    std::size_t field = 0;
    CompareOp op = CompareOp::Equal;
    automation::Variant literal;  // in the field's kind
    std::string pattern;          // LIKE: the upper-cased text between the wildcards
    bool anyPrefix = false;       // LIKE: a wildcard before the pattern
    bool anySuffix = false;       // LIKE: a wildcard after it

    bool matches(const std::vector<automation::Variant>& values) const;
};

class FilterExpression {
public:
    static std::shared_ptr<const FilterExpression> parse(const std::string& criteria,
                                                         const std::vector<FieldInfo>& fields);

    bool matches(const std::vector<automation::Variant>& values) const;
    // True when the criteria are one comparison (what Find accepts).
    bool isSingleComparison() const { return disjuncts_.size() == 1 && disjuncts_[0].size() == 1; }

private:
    friend class FilterParser;
    // OR of ANDs.
    std::vector<std::vector<Comparison>> disjuncts_;
};

}  // namespace ado
