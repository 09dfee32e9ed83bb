#include "write_target_check.h"

#include <sqlext.h>

#include "db_connection.h"
#include "odbc/diagnostics.h"
#include "sql_clauses.h"
#include "vumo_error.h"

namespace vumo {
namespace {

struct Diagnostic {
    std::string state;  // empty when there is none
    SQLINTEGER native = 0;
};

// The statement's first diagnostic record.
Diagnostic firstDiagnostic(SQLHSTMT statement) {
    const std::vector<odbc::DiagnosticRecord> records = odbc::diagnosticRecords(SQL_HANDLE_STMT, statement);
    if (records.empty()) return {};
    return {records.front().sqlState, records.front().nativeError};
}

// SQLite's result codes of a refused value: constraint, data type mismatch, too big.
bool isSqliteRowRefusal(SQLINTEGER native) {
    const int primary = static_cast<int>(native & 0xff);
    return primary == 19 || primary == 20 || primary == 18;
}

}  // namespace

bool isRowRefusalState(std::string_view sqlState) { return sqlState.starts_with("22") || sqlState.starts_with("23"); }

WriteTargetCheck::WriteTargetCheck(DbConnection& destination, const std::string& writeStatement)
    : destination_(destination), probe_(describeQueryForWrite(writeStatement)) {}

bool WriteTargetCheck::isRowsOwnReason(QueryObject& statement) const {
    const Diagnostic diagnostic = firstDiagnostic(statement.handle());
    // The SQLite driver reports every failure as a general error, with SQLite's code beside it.
    if (isRowRefusalState(diagnostic.state)) return true;
    return destination_.isSqliteDriver() && isSqliteRowRefusal(diagnostic.native);
}

void WriteTargetCheck::afterFailedWrite(QueryObject& statement, const std::string& failure) {
    lastFailure_ = failure;
    if (firstDiagnostic(statement.handle()).state.starts_with("08")) {
        destination_.setErrorText(failure);
        raiseError(ErrorCode::SqlError);
    }
    rowsOwnReason_ = rowsOwnReason_ || isRowsOwnReason(statement);
    if (probe_) {
        std::unique_ptr<QueryObject> probe = destination_.newStatement();
        if (probe->execDirectCommitted(*probe_) < 0) raiseError(ErrorCode::SqlError);
    }
    // The destination still takes the statement: the row itself was refused; its message
    // stays the one to show.
    destination_.setErrorText(failure);
}

void WriteTargetCheck::afterBatch(int32_t rows, int32_t written) {
    if (firstBatchDone_) return;
    firstBatchDone_ = true;
    if (rows == 0 || written > 0 || rowsOwnReason_) return;
    destination_.setErrorText(lastFailure_);
    raiseError(ErrorCode::SqlError);
}

}  // namespace vumo
