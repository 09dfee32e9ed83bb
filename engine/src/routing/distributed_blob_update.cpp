/*
 * Splits a two-table UPDATE into four statements that can be run apart, then drives the write from
 * them. PlanKeyedUpdate works on text alone: it hides quoted parts behind placeholders, cuts out
 * the clauses, tells target from source by the qualifier of the SET columns, and puts the quoted
 * parts back into the finished statements. WriteBlobDistributedUpdate may plan twice, because the
 * first plan supplies the query that shows which target keys need a range comparison. The order of
 * the keys and of the "?" marks is shared with ApplyKeyedUpdates, which binds by position.
 */
#include "routing/distributed_blob_update.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "base/engine_services.h"
#include "facade/alias_registry.h"
#include "routing/parameterised_update.h"
#include "routing/statement_executors.h"
#include "sql/literal_placeholders.h"
#include "sql/sql_clauses.h"
#include "storage/result_helpers.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_alias_prefixes.h"
#include "zelk/sql_keyword_search.h"
#include "zelk/sql_lists.h"

#include "sqltext/date_time_ranges.h"
#include "sqltext/identifiers.h"

#include <algorithm>
#include <regex>
#include <vector>

namespace zelk {
namespace {

struct UpdateClauses {
    std::vector<std::string> tables;  // "[a].ORDERS o", "[b].NEWORD n"
    std::string tableList;            // as written
    std::string assignments;
    // Position counted from 1, as FindSqlKeyword gives it; 0 stands for not found.
    std::size_t where = 0;
};

std::vector<std::string> trimmedItems(const std::string& list) {
    std::vector<std::string> items = SplitList(list, ",");
    for (std::string& item : items) item = TrimBlankChars(item);
    return items;
}

// A FROM after WHERE belongs to a subquery of the condition, not to the table list.
UpdateClauses updateClauses(const std::string& text) {
    UpdateClauses clauses;
    clauses.where = FindSqlKeyword(1, text, "where");
    if (clauses.where == 0) RaiseEngineError(46);
    std::size_t from = FindSqlKeyword(1, text, "from");
    if (from > clauses.where) from = 0;
    const std::size_t set = FindSqlKeyword(1, text, "set");
    std::size_t start = 0, end = 0;
    // With a FROM the tables stand there, as in "update o set ... from [a].ORDERS o, [b].NEWORD n
    // where ..."; without one they stand between UPDATE and SET. start and end are only outputs
    // that the calls require.
    clauses.tableList =
        from != 0 ? ExtractClause(text, "from", "where", start, end) : ExtractClause(text, "update", "set", start, end);
    // The assignments stop at FROM when one follows SET, else at WHERE; otherwise the table list
    // would be read as part of the last value.
    clauses.assignments = from != 0 && set < from ? ExtractClause(text, "set", "from", start, end)
                                                  : ExtractClause(text, "set", "where", start, end);
    clauses.tables = trimmedItems(clauses.tableList);
    // One item leaves no source to read from, and the choice of target and source later relies on
    // at least two.
    if (clauses.tables.size() < 2) RaiseEngineError(46);
    return clauses;
}

// "o.qty" gives "o"; a column without qualifier raises engine message 48.
std::string qualifierOf(const std::string& column) {
    const std::size_t dot = column.find('.');
    if (dot == std::string::npos) RaiseEngineError(48);
    return TrimBlankChars(column.substr(0, dot));
}

std::size_t targetIndex(const std::vector<std::string>& tables, const std::string& qualifier) {
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (automation::equalsNoCase(SelectItemName(tables[i]), qualifier)) return i;
    // Cannot wrap below zero, since updateClauses has refused lists of fewer than two items.
    return tables.size() - 1;
}

void requireSourceValues(const std::vector<std::string>& values, const std::string& sourceName) {
    for (const std::string& value : values) {
        // Quoted text is a placeholder by now, so a dot inside it is not taken for the end of a
        // qualifier. A value without a dot passes.
        const std::size_t dot = value.find('.');
        if (dot != std::string::npos && !automation::equalsNoCase(TrimBlankChars(value.substr(0, dot)), sourceName))
            RaiseTextError("Not currently supported");
    }
}

std::vector<std::string> targetColumnNames(const std::vector<std::string>& columns, const std::string& qualifier) {
    std::vector<std::string> names;
    for (const std::string& column : columns) {
        // Every SET column must carry the first one's qualifier, in any case: "o.qty, O.price"
        // passes, "o.qty, n.price" is refused. The names come back bare because the update built
        // from them gives its table no correlation name.
        if (!automation::equalsNoCase(qualifierOf(column), qualifier)) RaiseTextError("only one table can be updated");
        names.push_back(TrimBlankChars(column.substr(column.find('.') + 1)));
    }
    return names;
}

// "[a].ORDERS o" gives "[a].ORDERS"; an item without a correlation name has no blank, so substr
// returns it whole.
std::string tableOfItem(const std::string& item) { return item.substr(0, item.find_first_of(" \t\r\n")); }

// The condition with each "t.key = s.column" and "s.column = t.key" (t the target's correlation
// name, s the source's, key one of keys; names in any case) replaced by the range of t.key by
// the moment of s.column.
std::string rangedComparisons(const std::string& condition, const std::string& target, const std::string& source,
                              const std::vector<std::string>& keys) {
    std::string result = condition;
    // the source column bare, bracketed, or quoted (in "" or ``, which stand as their literals'
    // placeholders here)
    const std::string placeholder = kLiteralMarker + std::string(R"(\d+)") + kLiteralEnd;
    const std::string sourceColumn = sqltext::escapedForPattern(source) + R"(\.(?:)" +
                                     std::string(sqltext::kQuotedNamePattern) + "|" + placeholder + R"(|\w+))";
    for (const std::string& key : keys) {
        const std::string targetColumn = sqltext::escapedForPattern(target) + R"(\.)" + sqltext::escapedForPattern(key);
        // Groups 2 and 3 hold target and source when the target comes first, groups 4 and 5 source
        // and target the other way round. Group 1 takes the character before, so that "xo.at" does
        // not match as "o.at"; the lookahead refuses a longer name without consuming the
        // character, which leaves it for the next match.
        const std::regex comparison("(^|[^\\w.])(?:(" + targetColumn + ")\\s*=\\s*(" + sourceColumn + ")|(" +
                                        sourceColumn + ")\\s*=\\s*(" + targetColumn + "))(?![\\w.])",
                                    std::regex::icase);
        std::string rewritten;
        auto from = result.cbegin();
        // The matches point into result, so the new text is gathered apart and replaces result
        // only after the loop; the next key then searches the text already rewritten.
        for (std::sregex_iterator match(result.cbegin(), result.cend(), comparison), end; match != end; ++match) {
            const std::smatch& m = *match;
            const bool targetFirst = m[2].matched;
            rewritten.append(from, m[0].first);
            // Group 1 was consumed by the match and is put back. For target "o", source "n" and
            // key "at", "n.at = o.at" fills groups 4 and 5, and the range is still asked for
            // "o.at" by "n.at".
            rewritten += m[1].str() + sqltext::joinedDateTimeRange(targetFirst ? m[2].str() : m[5].str(),
                                                                   targetFirst ? m[3].str() : m[4].str());
            from = m[0].second;
        }
        rewritten.append(from, result.cend());
        result = std::move(rewritten);
    }
    return result;
}

// The target keys that are date-times which the target compares as texts.
std::vector<std::string> textMomentKeys(AliasLookup& aliases, StatementRunner& runner, const KeyedUpdatePlan& plan) {
    const std::vector<bool> flags = TextMomentFields(aliases, runner, plan.targetAlias, plan.targetKeyShape);
    std::vector<std::string> keys;
    // The flags follow the select list of targetKeyShape, which lists the target keys in the order
    // of targetKeys, so one index serves both.
    for (std::size_t i = 0; i < flags.size() && i < plan.targetKeys.size(); ++i)
        if (flags[i]) keys.push_back(plan.targetKeys[i]);
    return keys;
}

}  // namespace

KeyedUpdatePlan PlanKeyedUpdate(std::string_view statement, const std::vector<std::string>& rangedTargetKeys) {
    std::string text = TrimBlankChars(statement);
    // Must come before any search: a keyword, comma or dot inside a quoted part would otherwise
    // split the statement in the wrong place.
    const ProtectedLiterals literals = ProtectedLiterals::Protect(text);
    if (CollectAliasReferences(text).size() >= 3) RaiseEngineError(57);

    const UpdateClauses clauses = updateClauses(text);
    std::string columnText, valueText;
    SplitSetClause(clauses.assignments, columnText, valueText);
    const std::vector<std::string> columns = trimmedItems(columnText);
    const std::vector<std::string> values = trimmedItems(valueText);
    const std::string targetQualifier = qualifierOf(columns.front());
    const std::size_t target = targetIndex(clauses.tables, targetQualifier);
    // The first item that is not the target: target 0 takes item 1, any other target takes item 0.
    const std::size_t source = target == 0 ? 1 : 0;
    const std::string sourceName = SelectItemName(clauses.tables[source]);
    requireSourceValues(values, sourceName);
    const std::vector<std::string> targetColumns = targetColumnNames(columns, targetQualifier);

    // Searching from WHERE on keeps the SET columns from being collected as keys.
    const std::vector<std::string> targetKeys = CollectQualifiedColumns(text, targetQualifier, clauses.where);
    const std::vector<std::string> sourceKeys = CollectQualifiedColumns(text, sourceName, clauses.where);
    if (targetKeys.empty() || sourceKeys.empty()) RaiseEngineError(46);

    // the keys as the statement names them, a quoted name as its literal's placeholder
    const auto restored = [&](std::vector<std::string> names) {
        for (std::string& name : names) literals.Restore(name);
        return names;
    };
    // Compared by restored name but kept in placeholder form, because rangedComparisons searches
    // text whose quoted names are still placeholders.
    std::vector<std::string> rangedAsWritten;
    const std::vector<std::string> targetKeyNames = restored(targetKeys);
    for (std::size_t i = 0; i < targetKeys.size(); ++i)
        if (std::any_of(rangedTargetKeys.begin(), rangedTargetKeys.end(),
                        [&](const std::string& key) { return automation::equalsNoCase(key, targetKeyNames[i]); }))
            rangedAsWritten.push_back(targetKeys[i]);

    KeyedUpdatePlan plan;
    // Target keys first, then source keys: ApplyKeyedUpdates reads the source keys from field
    // targetKeys.size() on. With one key each, field 0 is the target's and field 1 the source's.
    plan.keyPairQuery =
        "select " + JoinPrefixed(targetKeys, targetQualifier + ".") + ", " +
        JoinPrefixed(sourceKeys, sourceName + ".") + " from " + clauses.tableList +
        rangedComparisons(automation::MidB(text, clauses.where - 1), targetQualifier, sourceName, rangedAsWritten);
    plan.sourceRowQuery = "select " + automation::Join(values, ", ") + " from " + clauses.tables[source] + " where " +
                          FillListTemplate("$1=?", sourceKeys, " and ");
    // The key conditions must stay last and keep the form "k1=? and k2=?", since
    // KeyConditions::statement recognises that ending when it swaps in a range. The sourceRowQuery
    // ends the same way for the same reason.
    plan.targetUpdate = "update " + tableOfItem(clauses.tables[target]) + " set " +
                        FillListTemplate("$1=?", targetColumns, ", ") + " where " +
                        FillListTemplate("$1=?", targetKeys, " and ");
    // The condition is never true, so the query yields the key columns' types without reading
    // rows.
    plan.targetKeyShape =
        "select " + JoinPrefixed(targetKeys, targetQualifier + ".") + " from " + clauses.tables[target] + " where 1=2";
    for (std::string* part : {&plan.keyPairQuery, &plan.sourceRowQuery, &plan.targetUpdate, &plan.targetKeyShape})
        literals.Restore(*part);
    plan.sourceAlias = ExtractAliasName(clauses.tables[source]);
    plan.targetAlias = ExtractAliasName(clauses.tables[target]);
    // Restored like the statements, or the conditions rebuilt from these names would not match the
    // statements' endings.
    plan.sourceKeys = restored(sourceKeys);
    plan.targetKeys = targetKeyNames;
    return plan;
}

std::int32_t WriteBlobDistributedUpdate(AliasLookup& aliases, StatementRunner& runner, EngineLog& log,
                                        const std::string& statement) {
    KeyedUpdatePlan plan = PlanKeyedUpdate(statement);
    // another program may have written a date-time key of the target in another form of its moment
    const std::vector<std::string> ranged = textMomentKeys(aliases, runner, plan);
    // Only keyPairQuery gains from the second plan; the single-row statements get their ranges in
    // ApplyKeyedUpdates, from the type of each key field.
    if (!ranged.empty()) plan = PlanKeyedUpdate(statement, ranged);
    const ConnectionStatement source = OnAliasConnection(aliases, runner, plan.sourceAlias, plan.sourceRowQuery);
    const ConnectionStatement target = OnAliasConnection(aliases, runner, plan.targetAlias, plan.targetUpdate);
    const OpenRowset keyPairs(runner.OpenQueryCursor(plan.keyPairQuery));
    if (!keyPairs || keyPairs->state() != ado::adStateOpen) return 0;
    // The result counts executed updates, not changed rows: a pair without a source row is
    // skipped, and a target key paired twice counts twice.
    return ApplyKeyedUpdates(log, *keyPairs, source.connection, target.connection, source.sql, target.sql,
                             plan.sourceKeys, plan.targetKeys);
}

}  // namespace zelk
