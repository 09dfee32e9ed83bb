/*
 * Composes the SQL texts for removing rows, matching keys against classification tables, and
 * checking keys and rules; nothing is run here. The first group returns templates whose names in
 * braces are still to be expanded for a pair, while the key checks take real table and column
 * names and return finished statements. For a check of references, ReferencedKeys makes the
 * members, UnionOfMembers joins them, and UnmappedKeys finds the keys missing from that union,
 * relying on the column names given by the first member.
 */
#include "sync/sync_statements.h"

#include "sync/sync_templates.h"

#include "automation/vb_text.h"

namespace zelk::sync_statements {

std::string RemoveSourceRows(SqlDialect sourceDialect) {
    return CorrelatedDeleteHead(sourceDialect, "{SOURCE2}", "s") + " {WHERE S_FILTER}";
}

namespace {

// "(c.k) IN (SELECT x.k FROM {table} l, {SIDE} x WHERE range of x.k by l.k)": the rows of a
// side (named c) whose key is that of a row of the side that reads as a key of the table
// (named l).
std::string keyAmongMatches(std::string_view classTable, std::string_view side, std::string_view rowName,
                            std::string_view listName, const std::vector<std::string>& keys, const ParsedSyncPair& pair,
                            const KeyFlags& ranged) {
    // For one key id of a target this gives "(t.id) IN (SELECT x.id FROM {...} s, {TARGET} x WHERE
    // ...)". The side is read a second time as x, so the range match happens inside the list and
    // the outer row is compared with the side's own stored key. The same column names serve both x
    // and the classification table.
    const std::string list(listName);
    return "(" + ListColumns(std::string(rowName) + ".$1", keys, pair.keyFlags, ColumnSelection::Keys) +
           ") IN (SELECT " + ListColumns("x.$1", keys, pair.keyFlags, ColumnSelection::Keys) + " FROM {" +
           std::string(classTable) + "} " + list + ", {" + std::string(side) + "} x WHERE " +
           KeyJoinCondition("x.", keys, list + ".", keys, pair.keyFlags, ranged) + ")";
}

}  // namespace

std::string TargetKeyListed(std::string_view classTable, const ParsedSyncPair& pair) {
    // A key kept as text can be written in several ways for one moment, so plain equality could
    // miss it; one flagged key switches the whole condition to the range form. Otherwise equal
    // keys are enough.
    if (AnyKeyFlagged(pair, pair.targetTextMoments))
        return keyAmongMatches(classTable, "TARGET", "t", "s", pair.targetColumns, pair, pair.targetTextMoments);
    return "EXISTS(SELECT s.* FROM {" + std::string(classTable) + "} s WHERE {s.TKEY=t.TKEY})";
}

std::string SourceKeyListed(std::string_view classTable, const ParsedSyncPair& pair) {
    if (AnyKeyFlagged(pair, pair.sourceTextMoments))
        return keyAmongMatches(classTable, "SOURCE", "s", "t", pair.sourceColumns, pair, pair.sourceTextMoments);
    return "EXISTS(SELECT t.* FROM {" + std::string(classTable) + "} t WHERE {t.SKEY=s.SKEY})";
}

// --- key checks and validation

namespace {

constexpr std::string_view kNullTest = "($1 IS NULL)";
constexpr std::string_view kSubQueryColumn = "subQ_Fld_";

std::string keyList(const std::vector<std::string>& keys) { return ListAllColumns("$1", keys, ", "); }

std::string anyNull(const std::vector<std::string>& keys) { return ListAllColumns(kNullTest, keys, " or "); }

std::string filterTail(std::string_view filter) {
    // The brackets keep an "or" in the filter from escaping the conditions before it: "a=1 or b=2"
    // becomes " and (a=1 or b=2)".
    return filter.empty() ? std::string() : " and (" + std::string(filter) + ")";
}

std::vector<std::string> subQueryColumns(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) names.push_back(std::string(kSubQueryColumn) + std::to_string(i));
    return names;
}

}  // namespace

std::string DuplicateOrNullKeys(std::string_view table, const std::vector<std::string>& keys, std::string_view filter) {
    // The first half groups keys without Null and keeps those found more than once; the second
    // lists keys with a Null in any column, even if found once. No row in the result means that
    // the keys within the filter are unique and complete.
    const std::string k = keyList(keys);
    const std::string t(table);
    return "select " + k + " from " + t + " where not (" + anyNull(keys) + ")" + filterTail(filter) + " group by " + k +
           " having count(*)>1 union select distinct " + k + " from " + t + " where (" + anyNull(keys) + ")" +
           filterTail(filter);
}

std::string ReferencedKeys(std::string_view table, const std::vector<std::string>& keys, std::string_view filter,
                           bool firstMember) {
    // A union takes its column names from its first member, so only that one needs the subQ_Fld_
    // names that UnmappedKeys joins on.
    const std::string list =
        firstMember ? ListAllColumnPairs("$1 as $2", keys, subQueryColumns(keys.size()), ", ") : keyList(keys);
    return "select " + list + " from " + std::string(table) + " where not(" + anyNull(keys) + ")" + filterTail(filter);
}

std::string UnionOfMembers(const std::vector<std::string>& members) {
    std::string joined;
    for (const auto& member : members) {
        if (!joined.empty()) joined += std::string(automation::vbCrLf) + " UNION " + automation::vbCrLf;
        joined += member;
    }
    return joined;
}

std::string UnmappedKeys(std::string_view table, const std::vector<std::string>& keys, std::string_view filter,
                         std::string_view referencedUnion) {
    const std::string k = keyList(keys);
    const std::vector<std::string> sub = subQueryColumns(keys.size());
    // A row without a partner has Null in every column of b. Testing the first suffices, as
    // ReferencedKeys lets no Null into the union. Keys with a Null of their own never match and
    // are excluded here. The unprefixed names can only mean a, since b offers just subQ_Fld_
    // names. At least one key is required, because sub.front() is read.
    std::string statement = "select " + k + " from " + std::string(table) + " as a left join (" + automation::vbCrLf +
                            std::string(referencedUnion) + automation::vbCrLf + ") as b on " +
                            ListAllColumnPairs("a.$1=b.$2", keys, sub, " and ") + " where " +
                            ListAllColumns(kNullTest, {sub.front()}, "") + " and not (" + anyNull(keys) + ")" +
                            filterTail(filter);
    // With several keys, partly filled ones are listed as well: (1, Null) is reported, (Null,
    // Null) is not. A single key cannot be partly Null, so the second half would find nothing.
    if (keys.size() < 2) return statement;
    return statement + " union select distinct " + k + " from " + std::string(table) + " where (" + anyNull(keys) +
           ") and not(" + ListAllColumns(kNullTest, keys, " and ") + ")" + filterTail(filter);
}

std::string ExpressionRuleColumn(std::string_view rule, std::size_t ruleNumber) {
    // Rule "qty>0" with number 3 gives "IIF(qty>0, true, false) AS Rule3". A rule that comes out
    // as Null counts as false.
    return "IIF(" + std::string(rule) + ", true, false) AS Rule" + std::to_string(ruleNumber);
}

std::string DuplicatedCombinations(std::string_view table, const std::vector<std::string>& fields) {
    // GROUP BY puts Nulls together, so combinations that repeat with a Null in them are reported
    // as well.
    const std::string f = ListAllColumns("$1", fields, " ,");
    return "SELECT " + f + " FROM " + std::string(table) + " GROUP BY " + f + " HAVING COUNT(*)>1";
}

}  // namespace zelk::sync_statements
