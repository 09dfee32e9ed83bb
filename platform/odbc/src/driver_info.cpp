/*
 * Asks a connection about its driver and database and turns the answers into settings for
 * fetching, writing and literals. Capabilities come from SQLGetInfo and are then corrected by the
 * driver's file name; a name that cannot be had counts as empty and matches no driver.
 * literalRules may also run a query on the connection.
 */
#include "odbc/driver_info.h"

#include "odbc/diagnostics.h"
#include "odbc/handle.h"
#include "odbc/long_value.h"
#include "sqltext/scanner.h"

#include <sqlext.h>

#include <vector>

namespace odbc {
namespace {

// The largest buffer length that an SQLSMALLINT can tell the driver.
constexpr SQLSMALLINT kLargestInfoText = 32767;

// Driver files are named in small letters ("libmaodbc.so", "psqlodbcw.so"); a name is
// compared in small letters all the same.
bool driverFileIs(std::string_view driverName, std::string_view stem) {
    return sqltext::containsAsciiNoCase(driverName, stem);
}

// The driver's file name; empty when the driver does not tell.
std::string driverNameOf(SQLHDBC connection) {
    try {
        return infoText(connection, SQL_DRIVER_NAME);
    } catch (const Error&) {
        return {};
    }
}

}  // namespace

// Starts with 256 bytes. The reported length leaves out the terminator, so 256 or more means cut
// text: 300 leads to a second call with 301 bytes. Growth ends at 32767, where the text is
// returned as far as it fits.
std::string infoText(SQLHDBC connection, SQLUSMALLINT infoType) {
    std::vector<char> text(256, '\0');
    for (;;) {
        SQLSMALLINT length = 0;
        check(SQLGetInfo(connection, infoType, text.data(), static_cast<SQLSMALLINT>(text.size()), &length),
              SQL_HANDLE_DBC, connection, "SQLGetInfo");
        if (length >= static_cast<SQLSMALLINT>(text.size()) &&
            text.size() < static_cast<std::size_t>(kLargestInfoText)) {
            text.assign(std::min<std::size_t>(static_cast<std::size_t>(length) + 1, kLargestInfoText), '\0');
            continue;
        }
        text.back() = '\0';
        return std::string(text.data());
    }
}

// Number must have the width ODBC defines for infoType: SQLGetInfo ignores the buffer length for
// numbers and writes the full width.
template <typename Number>
Number infoNumber(SQLHDBC connection, SQLUSMALLINT infoType) {
    Number value = 0;
    check(SQLGetInfo(connection, infoType, &value, sizeof value, nullptr), SQL_HANDLE_DBC, connection, "SQLGetInfo");
    return value;
}

// The template's body is visible only here, so each type that callers use has to be instantiated
// here.
template SQLUSMALLINT infoNumber<SQLUSMALLINT>(SQLHDBC, SQLUSMALLINT);
template SQLUINTEGER infoNumber<SQLUINTEGER>(SQLHDBC, SQLUSMALLINT);

std::string identifierQuote(SQLHDBC connection) {
    std::string quote = infoText(connection, SQL_IDENTIFIER_QUOTE_CHAR);
    // A single blank is how ODBC says that the database has no identifier quoting.
    return quote == " " ? std::string() : quote;
}

DriverFetching driverFetching(SQLHDBC connection) {
    DriverFetching fetching;
    SQLUINTEGER extensions = 0;
    // When the driver does not answer, the defaults of DriverFetching stay.
    if (SQL_SUCCEEDED(SQLGetInfo(connection, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr))) {
        // All three are needed to mix SQLGetData with bound columns freely: columns before the
        // last bound one, columns in any order, and columns that are bound themselves. Block
        // reading counts only on top of these.
        const SQLUINTEGER beside = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND;
        fetching.getDataBesideBound = (extensions & beside) == beside;
        fetching.getDataInBlocks = fetching.getDataBesideBound && (extensions & SQL_GD_BLOCK) != 0;
    }
    const std::string driver = driverNameOf(connection);  // unknown: its sizes are not trusted
    if (driverFileIs(driver, "maodbc") || driverFileIs(driver, "myodbc")) {
        // MySQL and MariaDB keep values within the declared sizes; the MariaDB driver gives a
        // column of a block only once, so a second row's value reads as "no data".
        fetching.getDataInBlocks = false;
        fetching.sizesAreBounds = true;
    }
    fetching.datesAsText = isPostgresDriverFile(driver);
    return fetching;
}

DriverWriting driverWriting(SQLHDBC connection) {
    DriverWriting writing;
    writing.stampsToMilliseconds = isSqliteDriverFile(driverNameOf(connection));
    return writing;
}

// The stem may stand anywhere in the text, so a full path matches as well as a bare file name.
bool isPostgresDriverFile(std::string_view file) { return driverFileIs(file, "psqlodbc"); }
bool isSqliteDriverFile(std::string_view file) { return driverFileIs(file, "sqlite3odbc"); }

sqltext::LiteralRules literalRules(SQLHDBC connection) {
    const sqltext::DbmsKind kind = sqltext::dbmsKindOf(infoText(connection, SQL_DBMS_NAME), driverNameOf(connection));
    const std::string_view question = sqltext::sessionModeQuery(kind);
    // No question for this kind means that no session setting matters, and the kind alone decides.
    if (question.empty()) return sqltext::literalRulesOf(kind);
    const StatementHandle statement = allocateStatement(connection);
    // The length is passed along because a string_view need not end in a NUL.
    check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(question.data())),
                        static_cast<SQLINTEGER>(question.size())),
          SQL_HANDLE_STMT, statement.get(), "SQLExecDirect");
    check(SQLFetch(statement.get()), SQL_HANDLE_STMT, statement.get(), "SQLFetch");
    // This is the mode at this moment; rules fetched earlier do not follow a later change in the
    // session.
    const std::optional<std::string> mode = readWhole(statement.get(), 1, SQL_C_CHAR);
    return sqltext::literalRulesOf(kind, mode.value_or(std::string()));
}

}  // namespace odbc
