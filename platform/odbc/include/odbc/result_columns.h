#pragma once
// The columns of a statement's current result as the driver describes them.

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

namespace odbc {

struct ResultColumn {
    std::string name;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
    bool isUnsigned = false;  // asked of the driver; false when it does not say
};

// Raise odbc::Error when the driver refuses.
SQLSMALLINT resultColumnCount(SQLHSTMT statement);
ResultColumn describeColumn(SQLHSTMT statement, SQLUSMALLINT number);
std::vector<ResultColumn> describeResult(SQLHSTMT statement);

// A text attribute of a result column (SQL_DESC_BASE_TABLE_NAME...); empty when the driver
// does not give it.
std::string columnTextAttribute(SQLHSTMT statement, SQLUSMALLINT number, SQLUSMALLINT attribute);

}  // namespace odbc
