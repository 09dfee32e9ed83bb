/*
 * Rewrites a SELECT so that the columns its driver describes as long come last, and gives up
 * wherever that is needless or the columns cannot be matched. The prepared text is described
 * first, and the reported types sort the column numbers into two groups that keep their original
 * order. The select list is then split into items, paired with the columns by position, and joined
 * again in the new order before the rest of the statement.
 */
#include "long_columns_last.h"

#include <sqlext.h>

#include "db_connection.h"
#include "odbc/driver_info.h"
#include "odbc/result_columns.h"
#include "odbc/sql_types.h"
#include "sql_clauses.h"

namespace vumo {
namespace {

// A driver that cannot answer counts as one that needs long columns last, so the rewrite is still
// tried.
bool readsInAnyOrder(DbConnection& connection) {
    try {
        return (odbc::infoNumber<SQLUINTEGER>(connection.handle(), SQL_GETDATA_EXTENSIONS) & SQL_GD_ANY_ORDER) != 0;
    } catch (const odbc::Error&) {
        return false;
    }
}

// The statement's columns as the driver describes them; none when it cannot.
std::vector<odbc::ResultColumn> describedColumns(SQLHSTMT statement) {
    try {
        return odbc::describeResult(statement);
    } catch (const odbc::Error&) {
        return {};
    }
}

}  // namespace

std::optional<ReorderedSelect> moveLongColumnsLast(DbConnection& connection, SQLHSTMT statement,
                                                   const std::string& text) {
    if (readsInAnyOrder(connection)) return std::nullopt;
    std::string prepared = text;
    SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(prepared.data()), SQL_NTS);
    const std::vector<odbc::ResultColumn> columns = describedColumns(statement);
    const auto count = static_cast<int>(columns.size());
    if (count < 1) return std::nullopt;
    std::string joinedNames = "SELECT ";
    std::vector<int> others, longs;
    for (int i = 1; i <= count; ++i) {
        const odbc::ResultColumn& column = columns[static_cast<size_t>(i - 1)];
        if (i > 1) joinedNames += ",";
        joinedNames += column.name;
        (odbc::isLongType(column.sqlType) ? longs : others).push_back(i);
    }
    if (longs.empty()) return std::nullopt;
    // With column 1 long and columns 2 and 3 not, the order becomes 2, 3, 1.
    std::vector<int> order = others;
    order.insert(order.end(), longs.begin(), longs.end());
    bool identity = true;
    for (size_t k = 0; k < order.size(); ++k) identity = identity && order[k] == static_cast<int>(k + 1);
    if (identity) return std::nullopt;

    std::string source = text;
    std::optional<SelectList> select = splitSelectList(source);
    if (!select) return std::nullopt;
    // "SELECT * FROM t" over three columns has one item, fewer than the count, so it is split
    // again as the three described names.
    if (select->items.size() < static_cast<size_t>(count)) {
        // A star in the select list: the described names stand in for it.
        source = joinedNames + " " + source.substr(select->fromPosition);
        select = splitSelectList(source);
        if (!select) return std::nullopt;
    }
    // Pairing is by position alone, so an unequal count ends the attempt before a wrong column
    // could be moved.
    if (select->items.size() != static_cast<size_t>(count)) return std::nullopt;
    std::string rewritten = "SELECT ";
    for (size_t k = 0; k < order.size(); ++k) {
        if (k > 0) rewritten += ",";
        rewritten += select->items[static_cast<size_t>(order[k] - 1)];
    }
    rewritten += " " + source.substr(select->fromPosition);
    return ReorderedSelect{rewritten, order};
}

}  // namespace vumo
