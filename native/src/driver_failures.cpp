#include "driver_failures.h"

#include <sqlext.h>

#include <cstdio>

#include "vumo_error.h"

namespace vumo {
namespace {

constexpr size_t kMaxMessageLength = 255;

bool firstRecordMessage(SQLSMALLINT type, SQLHANDLE handle, std::string& message) {
    const std::vector<odbc::DiagnosticRecord> records = odbc::diagnosticRecords(type, handle);
    if (records.empty()) return false;
    message = records.front().message;
    return true;
}

// The message of a failure: the records of the failed call's handle, or, when it has none,
// the first message of the other handles (a call on a handle the driver manager does not
// know has no diagnostics of its own).
std::string failureMessage(const odbc::Error& failure, const OdbcHandles& handles) {
    if (!failure.records().empty() || failure.returnCode() == SQL_INVALID_HANDLE) return failure.firstMessage();
    return driverMessage(handles);
}

void fill(MessageSinks sinks, const std::string& message) {
    if (sinks.first) *sinks.first = message;
    if (sinks.second) *sinks.second = message;
}

SQLRETURN printed(const std::string& text, std::string* message) {
    if (message) *message = text.substr(0, kMaxMessageLength);
    std::printf("SQL Error:%s\n", text.c_str());
    return SQL_ERROR;
}

}  // namespace

std::string driverMessage(const OdbcHandles& handles) {
    std::string message;
    if (firstRecordMessage(SQL_HANDLE_STMT, handles.statement, message)) return message;
    if (firstRecordMessage(SQL_HANDLE_DBC, handles.connection, message)) return message;
    firstRecordMessage(SQL_HANDLE_ENV, handles.environment, message);
    return message;
}

void raiseDriverFailure(const odbc::Error& failure, const OdbcHandles& handles, MessageSinks sinks) {
    fill(sinks, failureMessage(failure, handles));
    raiseError(ErrorCode::SqlError);
}

SQLRETURN reportDriverFailure(const odbc::Error& failure, const OdbcHandles& handles, std::string* message) {
    return printed(failureMessage(failure, handles), message);
}

SQLRETURN checkReporting(SQLRETURN rc, const char* call, const OdbcHandles& handles, std::string* message) {
    try {
        return odbc::check(rc, SQL_HANDLE_STMT, handles.statement, call);
    } catch (const odbc::Error& failure) {
        return reportDriverFailure(failure, handles, message);
    }
}

}  // namespace vumo
