#include "write_target_check.h"

#include <sqlext.h>

#include "db_connection.h"
#include "sql_clauses.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// The SQLSTATE of the statement's first diagnostic record; empty when there is none.
std::string sqlState(SQLHSTMT statement) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR message[8];
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetDiagRec(SQL_HANDLE_STMT, statement, 1, state, &native, message, sizeof message, &length);
    return SQL_SUCCEEDED(rc) ? std::string(reinterpret_cast<const char*>(state)) : std::string();
}

}  // namespace

WriteTargetCheck::WriteTargetCheck(DbConnection& destination, const std::string& writeStatement)
    : destination_(destination), probe_(describeQueryForWrite(writeStatement)) {}

void WriteTargetCheck::afterFailedWrite(QueryObject& statement, const std::string& failure) {
    const std::string state = sqlState(statement.handle());
    if (state.rfind("08", 0) == 0) {
        destination_.setErrorText(failure);
        raiseError(ErrorCode::SqlError);
    }
    if (!probe_) return;
    std::unique_ptr<QueryObject> probe = destination_.newStatement();
    if (probe->execDirectCommitted(*probe_) < 0) raiseError(ErrorCode::SqlError);
    // The probe succeeded: the row itself was refused; its message stays the one to show.
    destination_.setErrorText(failure);
}

}  // namespace vumo
