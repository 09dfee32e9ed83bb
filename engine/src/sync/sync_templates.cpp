/*
 * Turns a statement template into the SQL text for one parsed pair, replacing each braced
 * placeholder with text taken from that pair. ExpandTemplate cuts the template at its braces and
 * hands each placeholder to ExpandPlaceholder, which tries a fixed table of names first, then a
 * key match such as {t.TKEY=s.SKEY}, then a classification table. ListColumnPairs builds column
 * lists for that table, walking the columns in order and choosing keys or non-keys by the key
 * flags. No state is kept between calls except the constant table, and no SQL runs here; names and
 * filters go in as the pair holds them.
 */
#include "sync/sync_templates.h"

#include "facade/alias_registry.h"
#include "sync/class_tables.h"
#include "zelk/blank_trimming.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_lists.h"
#include "zelk/text_values.h"

#include "sqltext/date_time_ranges.h"

#include <algorithm>
#include <array>
#include <map>

namespace zelk {

namespace {

// A position past the end of the flags counts as a non-key. That lets ListAllColumns and
// ListAllColumnPairs pass empty flags with ColumnSelection::All; the same empty flags with Keys
// would select no column.
bool selected(const KeyFlags& keyFlags, std::size_t position, ColumnSelection selection) {
    const bool key = position < keyFlags.size() && keyFlags[position];
    switch (selection) {
    case ColumnSelection::Keys: return key;
    case ColumnSelection::NonKeys: return !key;
    default: return true;
    }
}

// Cuts after the first "]." so that [crm].[Orders] becomes [Orders], the name a side's own link
// knows. A name without that mark comes back whole.
std::string tableNameAlone(const std::string& table) {
    const std::size_t qualifier = table.find("].");
    return qualifier == std::string::npos ? table : table.substr(qualifier + 2);
}

// An empty filter gives no clause at all, so the template stays valid without one. The blanks
// around the clause keep it apart from the text next to it in the template.
std::string whereClause(const std::string& filter) { return filter.empty() ? "" : " WHERE (" + filter + ") "; }

// The text ends in AND, so the template must put a condition after it, as the probes do with
// (1=2). The parentheses are needed: without them, a=1 OR b=2 followed by AND (1=2) would let the
// rows with a=1 through.
std::string andPrefix(const std::string& filter) { return filter.empty() ? "" : "(" + filter + ") AND "; }

// "t.ID, t.code AS ref": each target key, named as the source key where the names differ.
std::string targetKeysAsSourceKeys(const ParsedSyncPair& p) {
    std::string list;
    for (std::size_t i = 0; i < p.columnCount(); ++i) {
        if (!p.isKey(i)) continue;
        if (!list.empty()) list += ", ";
        list += "t." + p.targetColumns[i];
        // The alias lets the result be read under the source's key names.
        if (!SameText(p.targetColumns[i], p.sourceColumns[i])) list += " AS " + p.sourceColumns[i];
    }
    return list;
}

// {t.TKEY=s.SKEY}: "t.$1=s.$2" over the key positions, each side's list chosen by its name; a
// date-time key that the left side (the table written) compares as texts is matched by the
// range of the right one's moment.
std::string keyPairCondition(std::string_view placeholder, const ParsedSyncPair& p) {
    // Takes off the braces, then splits at the first equals sign: {t.TKEY=s.SKEY} gives t.TKEY and
    // s.SKEY. ExpandPlaceholder has already made sure that the braces and the equals sign are
    // there.
    const std::string_view inner = placeholder.substr(1, placeholder.size() - 2);
    const std::size_t equals = inner.find('=');
    // The prefix keeps its dot, so that it can be put straight in front of a column name. A part
    // without a dot gets an empty prefix.
    const auto split = [](std::string_view part) {
        const std::size_t dot = part.find('.');
        return dot == std::string_view::npos ? std::pair{std::string_view(), part}
                                             : std::pair{part.substr(0, dot + 1), part.substr(dot + 1)};
    };
    const auto [leftPrefix, leftName] = split(inner.substr(0, equals));
    const auto [rightPrefix, rightName] = split(inner.substr(equals + 1));
    // A name other than SKEY selects the target's columns, with no check that it is TKEY.
    const auto& leftColumns = leftName == "SKEY" ? p.sourceColumns : p.targetColumns;
    const auto& rightColumns = rightName == "SKEY" ? p.sourceColumns : p.targetColumns;
    // The flags follow the left side because its column is the one tested against a range.
    // Exchanging the sides in a template therefore changes which flags apply.
    const KeyFlags& leftRanged = leftName == "SKEY" ? p.sourceTextMoments : p.targetTextMoments;
    return KeyJoinCondition(leftPrefix, leftColumns, rightPrefix, rightColumns, p.keyFlags, leftRanged);
}

using Expansion = std::string (*)(const ParsedSyncPair&);

// Entries are found by their full text, braces included. The keys are views of string literals,
// which live as long as the program, and the lambdas capture nothing, so they convert to the plain
// function pointer Expansion.
const std::map<std::string_view, Expansion>& namedPlaceholders() {
    using C = ColumnSelection;
    static const std::map<std::string_view, Expansion> table = {
        {"{t.TNOKEY=s.SNOKEY,}",
         [](const ParsedSyncPair& p) {
             return ListColumnPairs("t.$1 = s.$2", p.targetColumns, p.sourceColumns, p.keyFlags, ", ", C::NonKeys);
         }},
        {"{TNOKEY=?,}",
         [](const ParsedSyncPair& p) {
             // In kUpdateTargetRow these marks come before those of the keys, the same order in
             // which kReadSourceValuesByKey lists its columns, so values and marks line up by
             // position. A pair made of keys alone gives an empty text, so an UPDATE needs at
             // least one non-key column.
             return ListColumnPairs("$1 = ?", p.targetColumns, p.targetColumns, p.keyFlags, ", ", C::NonKeys);
         }},
        {"{TKEY=?&}",
         [](const ParsedSyncPair& p) {
             // A null bound to one of these marks matches no row, since "=" is not true for null
             // in SQL.
             return ListColumnPairs("$1 = ?", p.targetColumns, p.targetColumns, p.keyFlags, " AND ", C::Keys);
         }},
        {"{SKEY=?&}",
         [](const ParsedSyncPair& p) {
             return ListColumnPairs("$1 = ?", p.sourceColumns, p.sourceColumns, p.keyFlags, " AND ", C::Keys);
         }},
        {"{SOURCE}", [](const ParsedSyncPair& p) { return p.sourceTable; }},
        {"{TARGET}", [](const ParsedSyncPair& p) { return p.targetTable; }},
        {"{SOURCE2}", [](const ParsedSyncPair& p) { return tableNameAlone(p.sourceTable); }},
        {"{TARGET2}", [](const ParsedSyncPair& p) { return tableNameAlone(p.targetTable); }},
        {"{SALL}", [](const ParsedSyncPair& p) { return ListColumns("$1", p.sourceColumns, p.keyFlags, C::All); }},
        {"{s.SALL}", [](const ParsedSyncPair& p) { return ListColumns("s.$1", p.sourceColumns, p.keyFlags, C::All); }},
        {"{TALL}", [](const ParsedSyncPair& p) { return ListColumns("$1", p.targetColumns, p.keyFlags, C::All); }},
        {"{t.TALL}", [](const ParsedSyncPair& p) { return ListColumns("t.$1", p.targetColumns, p.keyFlags, C::All); }},
        {"{SKEY}", [](const ParsedSyncPair& p) { return ListColumns("$1", p.sourceColumns, p.keyFlags, C::Keys); }},
        {"{s.SKEY}", [](const ParsedSyncPair& p) { return ListColumns("s.$1", p.sourceColumns, p.keyFlags, C::Keys); }},
        {"{TKEY}", [](const ParsedSyncPair& p) { return ListColumns("$1", p.targetColumns, p.keyFlags, C::Keys); }},
        {"{t.TKEY}", [](const ParsedSyncPair& p) { return ListColumns("t.$1", p.targetColumns, p.keyFlags, C::Keys); }},
        {"{SNOKEY}",
         [](const ParsedSyncPair& p) { return ListColumns("$1", p.sourceColumns, p.keyFlags, C::NonKeys); }},
        {"{s.SNOKEY}",
         [](const ParsedSyncPair& p) { return ListColumns("s.$1", p.sourceColumns, p.keyFlags, C::NonKeys); }},
        {"{t.TNOKEY}",
         [](const ParsedSyncPair& p) { return ListColumns("t.$1", p.targetColumns, p.keyFlags, C::NonKeys); }},
        {"{SKEY1}", [](const ParsedSyncPair& p) { return p.firstSourceKey; }},
        {"{s.SKEY1}", [](const ParsedSyncPair& p) { return "s." + p.firstSourceKey; }},
        {"{c.SKEY1}", [](const ParsedSyncPair& p) { return "c." + p.firstSourceKey; }},
        {"{TKEY1}", [](const ParsedSyncPair& p) { return p.firstTargetKey; }},
        {"{t.TKEY1}", [](const ParsedSyncPair& p) { return "t." + p.firstTargetKey; }},
        {"{t.TKEY AS SKEY}", targetKeysAsSourceKeys},
        {"{?TALL}", [](const ParsedSyncPair& p) { return ParameterMarks(p.columnCount()); }},
        {"{WHERE S_FILTER}", [](const ParsedSyncPair& p) { return whereClause(p.sourceFilter); }},
        {"{WHERE T_FILTER}", [](const ParsedSyncPair& p) { return whereClause(p.targetFilter); }},
        {"{S_FILTER&}", [](const ParsedSyncPair& p) { return andPrefix(p.sourceFilter); }},
        {"{T_FILTER&}", [](const ParsedSyncPair& p) { return andPrefix(p.targetFilter); }},
        {"{WHERE S_FILTER&T_FILTER}",
         [](const ParsedSyncPair& p) { return whereClause(CombineFilters(p.sourceFilter, p.targetFilter)); }},
        {"{WHERE T_FILTER&S_FILTER}",
         [](const ParsedSyncPair& p) { return whereClause(CombineFilters(p.targetFilter, p.sourceFilter)); }},
        {"{T_FILTER&S_FILTER&}",
         [](const ParsedSyncPair& p) {
             const std::string combined = CombineFilters(p.targetFilter, p.sourceFilter);
             // With no filter on either side the text stays empty, so the condition after it in
             // the template stands alone.
             return combined.empty() ? combined : " (" + combined + ") AND ";
         }},
    };
    return table;
}

// A classification table named with or (a "2" after the name) without the built-in alias.
std::string classTableReference(std::string_view name, const ParsedSyncPair& pair) {
    // The ending decides the form: {SourceLikeKey2} gives the run's table name alone,
    // {SourceLikeKey} the same table through ClassTableReference.
    const bool bare = name.ends_with('2');
    const std::string_view table = bare ? name.substr(0, name.size() - 1) : name;
    const auto known = std::find(kClassTableDropList.begin(), kClassTableDropList.end(), table);
    // The success tables are only named with the alias.
    if (known == kClassTableDropList.end() || (bare && table.starts_with("SUCCESS_"))) return {};
    const std::string named = ClassTableName(table, pair);
    return bare ? named : ClassTableReference(named);
}

}  // namespace

// Two filters are each wrapped because AND binds tighter than OR: "a=1 OR b=2" with "c=3" gives
// "(a=1 OR b=2) AND (c=3)". A single filter comes back without parentheses, which whereClause
// adds.
std::string CombineFilters(std::string_view first, std::string_view second) {
    const std::string a = TrimBlankChars(first);
    const std::string b = TrimBlankChars(second);
    if (!a.empty() && !b.empty()) return "(" + a + ") AND (" + b + ")";
    return a.empty() ? b : a;
}

// The first list sets the number and order of the positions, and the flags are read by the same
// index, so the lists must be parallel. For columns ID, name, city with ID as the key, the
// template "$1 = ?" with NonKeys and ", " gives "name = ?, city = ?".
std::string ListColumnPairs(std::string_view templ, const std::vector<std::string>& first,
                            const std::vector<std::string>& second, const KeyFlags& keyFlags,
                            std::string_view separator, ColumnSelection selection) {
    std::string list;
    bool any = false;
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (!selected(keyFlags, i, selection)) continue;
        // A flag decides this rather than the list being empty, so that a first item that fills to
        // nothing is still followed by a separator.
        if (any) list += separator;
        any = true;
        list += FillPairTemplate(templ, first[i], i < second.size() ? second[i] : std::string());
    }
    return list;
}

std::string ListColumns(std::string_view templ, const std::vector<std::string>& columns, const KeyFlags& keyFlags,
                        ColumnSelection selection) {
    // Both lists are the same here, so a "$2" in the template would stand for the same column as
    // "$1".
    return ListColumnPairs(templ, columns, columns, keyFlags, ", ", selection);
}

std::string ListAllColumns(std::string_view templ, const std::vector<std::string>& columns,
                           std::string_view separator) {
    return ListColumnPairs(templ, columns, columns, KeyFlags{}, separator, ColumnSelection::All);
}

std::string ListAllColumnPairs(std::string_view templ, const std::vector<std::string>& first,
                               const std::vector<std::string>& second, std::string_view separator) {
    return ListColumnPairs(templ, first, second, KeyFlags{}, separator, ColumnSelection::All);
}

// The ranged flags need an entry at each key position: they are read without the length check that
// keyFlags gets in selected. Keys ID and Line with the prefixes "t." and "s." and no range give
// "t.ID=s.ID AND t.Line=s.Line"; without a key the condition is empty.
std::string KeyJoinCondition(std::string_view leftPrefix, const std::vector<std::string>& left,
                             std::string_view rightPrefix, const std::vector<std::string>& right,
                             const KeyFlags& keyFlags, const KeyFlags& ranged) {
    std::string condition;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (!selected(keyFlags, i, ColumnSelection::Keys)) continue;
        const std::string l = std::string(leftPrefix) + left[i];
        const std::string r = std::string(rightPrefix) + (i < right.size() ? right[i] : std::string());
        if (!condition.empty()) condition += " AND ";
        condition += ranged[i] ? sqltext::joinedDateTimeRange(l, r) : l + "=" + r;
    }
    return condition;
}

// A flag at a non-key position does not count, just as KeyJoinCondition passes over it. The flags
// must reach as far as the last key.
bool AnyKeyFlagged(const ParsedSyncPair& pair, const KeyFlags& flags) {
    for (std::size_t i = 0; i < pair.columnCount(); ++i)
        if (pair.isKey(i) && flags[i]) return true;
    return false;
}

std::string ExpandPlaceholder(std::string_view placeholder, const ParsedSyncPair& pair) {
    const auto& named = namedPlaceholders();
    // This lookup has to come before the test for an equals sign: {TKEY=?&} holds one too and
    // would otherwise be taken for a match between two key lists.
    if (const auto found = named.find(placeholder); found != named.end()) return found->second(pair);
    if (placeholder.size() < 2 || placeholder.front() != '{' || placeholder.back() != '}') return {};
    if (placeholder.find('=') != std::string_view::npos) return keyPairCondition(placeholder, pair);
    // Last resort: what is neither a named entry nor a key match must be a classification table,
    // or it vanishes from the statement without an error.
    return classTableReference(placeholder.substr(1, placeholder.size() - 2), pair);
}

// For the target [crm].[Orders] with keys ID and Line, "DELETE FROM {TARGET2} WHERE {TKEY=?&}"
// becomes "DELETE FROM [Orders] WHERE ID = ? AND Line = ?".
std::string ExpandTemplate(std::string_view templ, const ParsedSyncPair& pair) {
    std::string result;
    std::size_t from = 0;
    for (std::size_t open = templ.find('{'); open != std::string_view::npos; open = templ.find('{', from)) {
        const std::size_t close = templ.find('}', open);
        if (close == std::string_view::npos)
            RaiseTextError("The statement template \"" + std::string(templ) +
                           "\" opens a placeholder it never closes.");
        result.append(templ.substr(from, open - from));
        result += ExpandPlaceholder(templ.substr(open, close - open + 1), pair);
        // Copying and searching both go on after the closing brace. The first "}" ends a
        // placeholder, so placeholders cannot be nested.
        from = close + 1;
    }
    // A template without placeholders arrives here with from still 0 and is copied unchanged.
    result.append(templ.substr(from));
    return result;
}

}  // namespace zelk
