/*
 * Turns failed ODBC calls into exceptions. check passes other return codes on to the caller; for a
 * failed one it reads the handle's diagnostic records at once, before another call on that handle
 * discards them, and throws an Error holding the call's name, the code and the records.
 */
#include "odbc/diagnostics.h"

#include <sqlext.h>

#include <algorithm>

namespace odbc {
namespace {

// psqlODBC cuts a message longer than the caller's buffer into several records, each reported
// whole (no truncation warning), so every record is read into the largest buffer the call
// takes: then one message stays one record.
constexpr SQLSMALLINT kMessageRoom = 32767;

std::string joinedMessages(const std::string& call, SQLRETURN rc, const std::vector<DiagnosticRecord>& records) {
    // Without records the call and its code must do, as in "SQLFetch failed (ODBC return code
    // -1)".
    if (records.empty()) {
        if (rc == SQL_INVALID_HANDLE) return "Invalid handle.";
        return call + " failed (ODBC return code " + std::to_string(rc) + ")";
    }
    return recordsText(records, "\n");
}

}  // namespace

std::string recordsText(const std::vector<DiagnosticRecord>& records, const std::string& separator) {
    std::string text;
    for (const DiagnosticRecord& record : records) {
        if (!text.empty()) text += separator;
        text += "[" + record.sqlState + "] " + record.message;
    }
    return text;
}

// The base class is initialised first, so joinedMessages reads call and records before the members
// move them away.
Error::Error(std::string call, SQLRETURN returnCode, std::vector<DiagnosticRecord> records)
    : std::runtime_error(joinedMessages(call, returnCode, records)),
      call_(std::move(call)),
      returnCode_(returnCode),
      records_(std::move(records)) {}

// Gives the driver's wording without the SQLSTATE in front, unlike what().
std::string Error::firstMessage() const {
    if (!records_.empty()) return records_.front().message;
    return joinedMessages(call_, returnCode_, records_);
}

std::vector<DiagnosticRecord> diagnosticRecords(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<DiagnosticRecord> records;
    if (handle == SQL_NULL_HANDLE) return records;
    std::string message(static_cast<std::size_t>(kMessageRoom), '\0');
    // Records are numbered from 1; asking past the last one returns SQL_NO_DATA, which ends the
    // loop.
    for (SQLSMALLINT number = 1;; ++number) {
        SQLCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRec(handleType, handle, number, state, &nativeError,
                                           reinterpret_cast<SQLCHAR*>(message.data()), kMessageRoom, &length);
        if (!SQL_SUCCEEDED(rc)) break;
        // length counts the whole message even when it was cut, so it is held to the 32766
        // characters that fit before the terminator. A NUL found earlier ends the text sooner.
        const auto kept = std::clamp<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), 0,
                                                  static_cast<std::size_t>(kMessageRoom - 1));
        records.push_back(
            {reinterpret_cast<const char*>(state), static_cast<std::int32_t>(nativeError),
             std::string(message.data(), std::min(kept, std::char_traits<char>::length(message.data())))});
    }
    return records;
}

SQLRETURN check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* call) {
    if (!failed(rc)) return rc;
    std::vector<DiagnosticRecord> records;
    // An invalid handle cannot be asked for records.
    if (rc != SQL_INVALID_HANDLE) records = diagnosticRecords(handleType, handle);
    throw Error(call, rc, std::move(records));
}

}  // namespace odbc
