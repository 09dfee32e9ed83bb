#include "odbc/connection_loss.h"

#include "odbc/handle.h"
#include "sqltext/scanner.h"

#include <sqlext.h>

#include <algorithm>
#include <array>

namespace odbc {
namespace {

// 08S01 communication link failure, 08003 connection not open, 08006 connection failure,
// 57P01 the server ended the session (PostgreSQL's admin shutdown).
constexpr std::array<std::string_view, 4> kLossStates{"08S01", "08003", "08006", "57P01"};

// As the drivers word it: psqlODBC ("... unable due to the connection lost", "The connection
// has been lost", libpq's "server closed the connection unexpectedly" and "no connection to
// the server"), MariaDB and MySQL ("Lost connection to server during query", "MySQL server has
// gone away").
constexpr std::array<std::string_view, 6> kLossTexts{"connection lost",
                                                     "connection has been lost",
                                                     "server closed the connection unexpectedly",
                                                     "no connection to the server",
                                                     "lost connection to",
                                                     "server has gone away"};

bool reportedDead(SQLHDBC connection) {
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

// Sends the empty statement ";": the server runs nothing and answers at once, in one round trip
// (describing a constant statement costs psqlODBC three times as long); false when it fails.
bool answersEmptyStatement(SQLHDBC connection) {
    StatementHandle statement;
    try {
        statement = allocateStatement(connection);
    } catch (const Error&) {
        return false;
    }
    SQLCHAR text[] = ";";
    const SQLRETURN rc = SQLExecDirect(statement.get(), text, SQL_NTS);
    return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
}

}  // namespace

bool isConnectionLoss(std::string_view sqlState, std::string_view message) {
    if (std::find(kLossStates.begin(), kLossStates.end(), sqlState) != kLossStates.end()) return true;
    return std::any_of(kLossTexts.begin(), kLossTexts.end(),
                       [&](std::string_view text) { return sqltext::containsAsciiNoCase(message, text); });
}

bool isConnectionLoss(const std::vector<DiagnosticRecord>& records) {
    return std::any_of(records.begin(), records.end(), [](const DiagnosticRecord& record) {
        return isConnectionLoss(record.sqlState, record.message);
    });
}

bool connectionLost(SQLHDBC connection, bool probe) {
    if (connection == SQL_NULL_HDBC) return false;
    if (reportedDead(connection)) return true;
    // a statement that fails for another reason (an aborted transaction) leaves it alive
    return probe && !answersEmptyStatement(connection) && reportedDead(connection);
}

}  // namespace odbc
