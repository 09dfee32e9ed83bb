#include "long_columns_last.h"

#include <sqlext.h>

#include "db_connection.h"
#include "sql_clauses.h"
#include "odbc/sql_types.h"

namespace vumo {
namespace {

bool readsInAnyOrder(DbConnection& connection) {
    SQLUINTEGER mask = 0;
    SQLGetInfo(connection.handle(), SQL_GETDATA_EXTENSIONS, &mask, sizeof mask, nullptr);
    return (mask & SQL_GD_ANY_ORDER) != 0;
}

}  // namespace

std::optional<ReorderedSelect> moveLongColumnsLast(DbConnection& connection, SQLHSTMT statement,
                                                   const std::string& text) {
    if (readsInAnyOrder(connection)) return std::nullopt;
    std::string prepared = text;
    SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(prepared.data()), SQL_NTS);
    SQLSMALLINT count = 0;
    SQLNumResultCols(statement, &count);
    if (count < 1) return std::nullopt;
    std::string joinedNames = "SELECT ";
    std::vector<int> others, longs;
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(statement, i, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
        if (i > 1) joinedNames += ",";
        joinedNames += reinterpret_cast<const char*>(name);
        (odbc::isLongType(type) ? longs : others).push_back(i);
    }
    if (longs.empty()) return std::nullopt;
    std::vector<int> order = others;
    order.insert(order.end(), longs.begin(), longs.end());
    bool identity = true;
    for (size_t k = 0; k < order.size(); ++k) identity = identity && order[k] == static_cast<int>(k + 1);
    if (identity) return std::nullopt;

    std::string source = text;
    std::optional<SelectList> select = splitSelectList(source);
    if (!select) return std::nullopt;
    if (select->items.size() < static_cast<size_t>(count)) {
        // A star in the select list: the described names stand in for it.
        source = joinedNames + " " + source.substr(select->fromPosition);
        select = splitSelectList(source);
        if (!select) return std::nullopt;
    }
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
