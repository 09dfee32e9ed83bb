/*
 * Builds the query that validation runs and tells its callers where each rule's value stands in
 * the result. The table or query text is split around its FROM, and the rules are sorted into
 * look-up states and expression columns. ValidationQuery then joins these as the leading columns,
 * the expression columns in rule order and last the fields that only look-up rules need.
 * ExpressionRuleColumns relies on that order to find the columns again, so the two must change
 * together. The row text for the reports is also made here.
 */
#include "sync/validation_query.h"

#include "facade/alias_registry.h"

#include "ado/recordset.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/sql_lists.h"
#include "zelk/text_values.h"

#include <algorithm>

namespace zelk {
namespace {

constexpr std::string_view kQueryStart = "SELECT ";

bool alreadySelected(const std::vector<std::string>& selected, const std::string& name) {
    return std::any_of(selected.begin(), selected.end(), [&](const std::string& s) { return SameText(s, name); });
}

// The word after a query's FROM: its blanks skipped, up to the next blank or the end.
std::string tableAfterFrom(std::string_view tail) {
    // The tail starts at the word FROM itself, so the search begins after its 4 letters.
    const std::size_t start = tail.find_first_not_of(" \t\r\n", 4);
    if (start == std::string_view::npos) return {};
    const std::size_t end = tail.find_first_of(" \t\r\n", start);
    return TrimBlankChars(tail.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace

ValidationSource AnalyseValidationSource(std::string_view tableOrQuery) {
    const std::string text = TrimBlankChars(tableOrQuery);
    ValidationSource source;
    if (text.size() < kQueryStart.size() ||
        !SameText(std::string_view(text).substr(0, kQueryStart.size()), kQueryStart)) {
        source.table = text;
        return source;
    }
    // FROM as a word outside quoted text, so that a query typed on several lines is read too.
    const std::size_t from = FindSqlKeywordAnyLength(1, text, "FROM");
    if (from == 0) RaiseEngineError(45);
    source.isQuery = true;
    // The keyword position counts from 1. In "SELECT Id FROM Orders" it is 11, so the head is
    // "SELECT Id" and the tail " FROM Orders"; the space put before the tail separates it from the
    // columns inserted between them.
    source.head = TrimBlankChars(std::string_view(text).substr(0, from - 1));
    source.tail = " " + text.substr(from - 1);
    source.table = tableAfterFrom(text.substr(from - 1));
    return source;
}

std::vector<std::string> SplitKeyFields(std::string_view keyFields) {
    std::vector<std::string> names;
    for (auto& name : SplitList(keyFields, ","))
        if (!name.empty()) names.push_back(RequireColumnName(name));
    return names;
}

ParsedRules ParseRules(StatementRunner& runner, EngineLog& log, const std::vector<std::string>& rules,
                       std::vector<std::string> keyNames, const std::string& table, const RuleColumn& ruleColumn) {
    ParsedRules parsed;
    // The by-value copy of the key names doubles as the list of fields already in the query, so a
    // look-up field that is a key, or that an earlier rule added, is not selected twice.
    std::vector<std::string>& selected = keyNames;
    for (std::size_t r = 0; r < rules.size(); ++r) {
        RuleState state;
        if (ParseRule(runner, log, rules[r], "Unique(", state, table) ||
            ParseRule(runner, log, rules[r], "Inside(", state, table)) {
            for (const auto& field : state.fields) {
                if (alreadySelected(selected, field)) continue;
                parsed.extraFields.push_back(field);
                selected.push_back(field);
            }
        } else {
            parsed.ruleColumns += ", " + ruleColumn(rules[r], r + 1);
            ++parsed.expressionRules;
        }
        // Expression rules add a state too, so that states[r] belongs to rules[r]; callers index
        // both with the same number.
        parsed.states.push_back(std::move(state));
    }
    return parsed;
}

// With key field Id, rule column ", Qty > 0" and extra field Region, the table Orders gives
// "SELECT Id, Qty > 0, Region FROM Orders". For a query source keyFields is not used: its own
// select list must begin with the key fields, since the callers read the key values from the first
// columns.
std::string ValidationQuery(const ValidationSource& source, const std::string& keyFields, const ParsedRules& rules) {
    const std::string extra =
        rules.extraFields.empty() ? std::string() : ", " + FillListTemplate("$1", rules.extraFields, " ,");
    std::string query = source.isQuery ? source.head + rules.ruleColumns + extra + source.tail
                                       : "SELECT " + keyFields + rules.ruleColumns + extra + " FROM " + source.table;
    LowerAliasPrefixes(query);
    return query;
}

std::vector<std::optional<std::size_t>> ExpressionRuleColumns(const ado::Recordset& rows, const ParsedRules& rules) {
    std::vector<std::optional<std::size_t>> columns;
    // Positions are counted from the end, because a query's own select list may hold "*" and so an
    // unknown number of columns. With 7 columns, 1 extra field and 2 expression rules, the first
    // rule column is 7 - 3 = 4; a look-up rule between the two takes no position, and the second
    // stands at 5.
    const std::size_t added = rules.extraFields.size() + rules.expressionRules;
    std::size_t next = rows.fields().count() >= added ? rows.fields().count() - added : 0;
    for (const auto& state : rules.states)
        columns.push_back(state.isLookup() ? std::nullopt : std::optional<std::size_t>(next++));
    return columns;
}

namespace {

template <typename ValueOf>
void appendRowText(std::string& out, std::size_t count, const ValueOf& valueOf, bool closeAlways) {
    out += "Row(";
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ", ";
        out += VariantText(valueOf(i));
    }
    // Without closeAlways, a last value that itself ends in ")" gets no further one: 1 and A(b)
    // give "Row(1, A(b)", but "Row(1, A(b))" with it. With no values the last character is "(", so
    // the text is "Row()" either way.
    if (closeAlways || out.back() != ')') out += ")";
}

}  // namespace

// The count is capped at the number of columns, so a key list longer than the result does not read
// past its last field.
void AppendRowText(std::string& out, const ado::Recordset& rows, std::size_t keyCount, bool closeAlways) {
    appendRowText(
        out, std::min(keyCount, rows.fields().count()), [&](std::size_t i) { return rows.fields().item(i).value(); },
        closeAlways);
}

// For a caller that has already read the key values and wants to use them again, as Validate does
// when it moves them into the failed row.
void AppendRowText(std::string& out, const std::vector<automation::Variant>& keyValues, bool closeAlways) {
    appendRowText(
        out, keyValues.size(), [&](std::size_t i) -> const automation::Variant& { return keyValues[i]; }, closeAlways);
}

std::string RowText(const ado::Recordset& rows, std::size_t keyCount, bool closeAlways) {
    std::string text;
    AppendRowText(text, rows, keyCount, closeAlways);
    return text;
}

}  // namespace zelk
