/*
 * Works out which result columns of a query are NOT NULL, as one flag for each field. The result's
 * own field information gives the first answer; for desktop databases the key candidates of the
 * FROM tables then raise further flags. That second step works on the query's text: the select
 * items are lined up with the result's fields by position, and each FROM table's candidates are
 * compared with them by name. A flag goes only from 0 to 1 there, so the order of the tables does
 * not matter.
 */
#include "routing/create_table_text.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/db_alias.h"
#include "aliases/schema_queries.h"
#include "automation/vb_text.h"
#include "facade/alias_registry.h"
#include "sql/group_helpers.h"
#include "sql/select_lists.h"
#include "sql/sql_clauses.h"
#include "sqltext/dbms_kind.h"
#include "types/target_type_choice.h"
#include "zelk/blank_trimming.h"

#include <algorithm>

namespace zelk {
namespace {

constexpr std::int32_t kLargestPrecision = 28;

bool isAccess(const DbAlias& alias) {
    return sqltext::dbmsKindOf(automation::UCase(alias.DbType())) == sqltext::DbmsKind::Access;
}

// "o.id as key" gives "o.id"; a text without a blank comes back whole, because find then returns
// npos.
std::string beforeFirstBlank(const std::string& text) { return text.substr(0, text.find(' ')); }

std::vector<std::string> fieldNames(ado::Recordset& result) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < result.fields().count(); ++i) names.push_back(result.fields().item(i).name());
    return names;
}

// The select items, each cut before its first blank, with a lone "*" item spread over the
// result's fields (each behind the star item's qualifier), so that item i names field i.
std::vector<std::string> selectItemsByField(const std::string& query, ado::Recordset& result) {
    std::size_t start = 0, end = 0;
    std::vector<std::string> items;
    for (const std::string& item : SplitSelectItems(ExtractClause(query, "select", "from", start, end)))
        items.push_back(beforeFirstBlank(item));
    const auto stars = std::count_if(items.begin(), items.end(),
                                     [](const std::string& item) { return item.find('*') != std::string::npos; });
    const std::vector<std::string> fields = fieldNames(result);
    // With two stars nobody can tell which fields belong to which, so the items stay unspread. The
    // size check keeps the unsigned subtraction in the loop below from wrapping round.
    if (stars != 1 || fields.size() < items.size()) return items;
    const auto star = std::find_if(items.begin(), items.end(),
                                   [](const std::string& item) { return item.find('*') != std::string::npos; });
    const std::size_t starAt = static_cast<std::size_t>(star - items.begin());
    // "b.*" gives "b." and a bare "*" gives an empty qualifier.
    const std::string qualifier = star->substr(0, star->find('.') == std::string::npos ? 0 : star->find('.') + 1);
    const std::size_t afterStar = items.size() - starAt - 1;
    std::vector<std::string> spread(items.begin(), star);
    // The star takes the fields that the other items leave over. For "a.id, b.*, a.x" over five
    // fields, starAt and afterStar are both 1, so fields 1 to 3 get "b." and "a.x" lands on field
    // 4.
    for (std::size_t i = starAt; i < fields.size() - afterStar; ++i) spread.push_back(qualifier + fields[i]);
    spread.insert(spread.end(), star + 1, items.end());
    return spread;
}

// A table of the FROM list as written, alias prefix included, with its correlation name or an
// empty text.
struct FromItem {
    std::string table;
    std::string correlation;
};

std::vector<FromItem> fromItems(const std::string& query) {
    std::size_t start = 0, end = 0;
    std::vector<FromItem> items;
    for (const std::string& text : SplitSelectItems(ExtractClause(query, "from", "where", start, end))) {
        const std::string item = TrimBlankChars(text);
        const std::size_t blank = item.find(' ');
        FromItem from{item.substr(0, blank),
                      blank == std::string::npos ? "" : automation::Trim(item.substr(blank + 1))};
        // Drops the word "as": "orders as o" leaves "as o" after the table, and then "o".
        if (const std::size_t inner = from.correlation.find(' '); inner != std::string::npos)
            from.correlation = from.correlation.substr(inner + 1);
        if (!item.empty()) items.push_back(std::move(from));
    }
    return items;
}

// The key candidates of a FROM table on a desktop database, none for another table.
std::shared_ptr<automation::Collection> keyCandidates(const FromItem& item, ado::Connection& connection,
                                                      const DbAlias* alias, const AliasRegistry& aliases) {
    const std::string aliasName = ExtractAliasName(item.table);
    // A table without a prefix belongs to the query's own alias and is looked up on the connection
    // given.
    if (aliasName.empty()) {
        if (!alias || !isAccess(*alias)) return nullptr;
        return GetKeyCandidateColumns(connection, item.table, "");
    }
    // An unknown alias name is sorted out before Get is asked for it; the built-in name passes
    // without being in the list.
    if (aliasName != kBuiltInAliasName && !aliases.All()->contains(aliasName)) return nullptr;
    const auto named = aliases.Get(aliasName);
    if (!isAccess(*named)) return nullptr;
    // The candidates are read on the named alias's own connection, where the table lives, so the
    // prefix up to "]." is cut: "[db].orders" becomes "orders".
    return GetKeyCandidateColumns(*named->AdoConnection(), item.table.substr(item.table.find("].") + 2), "");
}

}  // namespace

NotNullFlagList NotNullFlags(const std::string& query, ado::Connection& connection, ado::Recordset& result,
                             const DbAlias* alias, const AliasRegistry& aliases) {
    NotNullFlagList flags;
    for (std::size_t i = 0; i < result.fields().count(); ++i)
        flags.push_back(result.fields().item(i).info().mayBeNull() ? 0 : 1);
    // For an alias of another kind the field information stands alone. Without an alias the search
    // goes on, since FROM tables may name desktop databases by prefix.
    if (alias && !isAccess(*alias)) return flags;

    const std::vector<std::string> items = selectItemsByField(query, result);
    for (const FromItem& from : fromItems(query)) {
        const auto candidates = keyCandidates(from, connection, alias, aliases);
        if (!candidates) continue;
        // Both bounds are needed, because an unspread list may differ in length from the result's
        // fields.
        for (std::size_t i = 0; i < items.size() && i < flags.size(); ++i) {
            std::string column = items[i];
            if (!from.correlation.empty()) {
                const std::string prefix = from.correlation + ".";
                // With a correlation name only the items qualified by it count: for "o" the item
                // "O.id" is compared as "id", while "c.id" is passed over.
                if (!automation::equalsNoCase(column.substr(0, prefix.size()), prefix)) continue;
                column = column.substr(prefix.size());
            }
            if (InGroup(column, *candidates, false)) flags[i] = 1;
        }
    }
    return flags;
}

}  // namespace zelk
