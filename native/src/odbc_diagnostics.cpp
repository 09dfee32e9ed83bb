/*
 * Turns the return code of an ODBC call into a code to act on, or into a failure with the driver's
 * text. Both check functions share one test for failure and one message lookup; checkOdbc fills
 * its sinks and raises, while checkOdbcResult prints and returns SQL_ERROR. They must run straight
 * after the call they judge, because the next ODBC call on a handle discards its diagnostics.
 */
#include "odbc_diagnostics.h"

#include <sqlext.h>

#include <cstdio>
#include <vector>

#include "vumo_error.h"

namespace vumo {
namespace {

constexpr size_t kMaxMessageLength = 255;
constexpr std::string_view kInvalidHandleMessage = "Invalid handle.";

// Leaves message untouched when it returns false, so the caller can try the next handle with the
// same string.
bool firstRecordMessage(SQLSMALLINT type, SQLHANDLE handle, std::string& message) {
    if (handle == SQL_NULL_HANDLE) return false;
    SQLCHAR state[6] = {};
    SQLINTEGER nativeError = 0;
    std::vector<SQLCHAR> text(1024);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRec(type, handle, 1, state, &nativeError, text.data(),
                                 static_cast<SQLSMALLINT>(text.size()), &length);
    // The reported length excludes the terminator: a message of 1500 characters does not fit 1024,
    // so the buffer grows to 1501 and the same record is read again.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
        text.resize(static_cast<size_t>(length) + 1);
        rc = SQLGetDiagRec(type, handle, 1, state, &nativeError, text.data(),
                           static_cast<SQLSMALLINT>(text.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) return false;
    message.assign(reinterpret_cast<const char*>(text.data()));
    return true;
}

SQLRETURN passingResult(SQLRETURN rc) {
    switch (rc) {
    case SQL_SUCCESS:
    case SQL_STILL_EXECUTING:
    case SQL_NEED_DATA:
    case SQL_NO_DATA:
        return rc;
    default:
        // SQL_SUCCESS_WITH_INFO and driver-specific codes end here; failures were filtered out
        // before.
        return SQL_SUCCESS_WITH_INFO;
    }
}

// A call on a handle the driver manager does not know failed as surely as an error result; it
// has no diagnostics of its own.
std::string failureMessage(SQLRETURN rc, const OdbcHandles& handles) {
    return rc == SQL_INVALID_HANDLE ? std::string(kInvalidHandleMessage) : driverMessage(handles);
}

bool failed(SQLRETURN rc) { return rc == SQL_ERROR || rc == SQL_INVALID_HANDLE; }

}  // namespace

// Asks the narrowest handle first and falls back to the wider ones; the text is empty when none
// has a record.
std::string driverMessage(const OdbcHandles& handles) {
    std::string message;
    if (firstRecordMessage(SQL_HANDLE_STMT, handles.statement, message)) return message;
    if (firstRecordMessage(SQL_HANDLE_DBC, handles.connection, message)) return message;
    firstRecordMessage(SQL_HANDLE_ENV, handles.environment, message);
    return message;
}

SQLRETURN checkOdbc(SQLRETURN rc, const OdbcHandles& handles, MessageSinks sinks) {
    if (!failed(rc)) return passingResult(rc);
    const std::string message = failureMessage(rc, handles);
    if (sinks.first) *sinks.first = message;
    if (sinks.second) *sinks.second = message;
    raiseError(ErrorCode::SqlError);
}

SQLRETURN checkOdbcResult(SQLRETURN rc, const OdbcHandles& handles, std::string* message) {
    if (!failed(rc)) return passingResult(rc);
    const std::string text = failureMessage(rc, handles);
    // The caller's copy is cut to 255 bytes, the printed one is whole.
    if (message) *message = text.substr(0, kMaxMessageLength);
    std::printf("SQL Error:%s\n", text.c_str());
    return SQL_ERROR;
}

}  // namespace vumo
