#pragma once
// What a connection's driver tells about itself (SQLGetInfo), and what a block fetch may ask
// of it.

#include "sqltext/literals.h"

#include <sql.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace odbc {

// The driver library file (as SQLGetInfo or odbcinst.ini names it) is psqlODBC's (ANSI or
// Unicode), or the SQLite3 driver's.
bool isPostgresDriverFile(std::string_view file);
bool isSqliteDriverFile(std::string_view file);

// A text answer of SQLGetInfo, whole. Raises odbc::Error when the driver refuses.
std::string infoText(SQLHDBC connection, SQLUSMALLINT infoType);

// A number answer (SQLUSMALLINT or SQLUINTEGER by the information type). Raises as infoText.
template <typename Number>
Number infoNumber(SQLHDBC connection, SQLUSMALLINT infoType);

// The quote for identifiers; empty when the driver has none (it answers a blank).
std::string identifierQuote(SQLHDBC connection);

// What the driver does with SQLGetData beside bound columns and with reported column sizes.
struct DriverFetching {
    // SQLGetData on a column before a bound one, in any order, and on a bound column.
    bool getDataBesideBound = false;
    // SQLGetData on any row of a block once SQLSetPos has positioned on it, as often as asked.
    bool getDataInBlocks = false;
    // No character or binary value is longer than the column size the driver reports.
    bool sizesAreBounds = false;
    // Date columns are read as their texts: the driver gives no date in the C type for some of
    // the server's values (psqlODBC turns a date of infinity into today's).
    bool datesAsText = false;
};

// Asked of the driver, and corrected where a driver is known to claim otherwise: the SQLite3
// driver's sizes are no bounds (SQLite keeps a longer value in any column), and the MariaDB
// driver claims SQLGetData in blocks but reads each column of a block only once; psqlODBC's
// dates are read as texts.
DriverFetching driverFetching(SQLHDBC connection);

// What the driver keeps of the parameter values it is sent.
struct DriverWriting {
    // A timestamp keeps no more than milliseconds of its fraction of a second: the SQLite3
    // driver writes SQL_TIMESTAMP_STRUCT values as texts to the millisecond, and a text sent
    // for a timestamp as it is.
    bool stampsToMilliseconds = false;
};

DriverWriting driverWriting(SQLHDBC connection);

// How the connection's session reads value literals: the server's kind from its DBMS and
// driver names and, on MariaDB and MySQL, whether its sql_mode lets backslashes escape (asked
// of the session on a statement of its own). The owner of a connection asks once and keeps the
// answer. Raises odbc::Error when the driver refuses.
sqltext::LiteralRules literalRules(SQLHDBC connection);

}  // namespace odbc
