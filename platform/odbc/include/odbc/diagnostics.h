#pragma once
// The one check through which every ODBC call's outcome goes. A failure becomes odbc::Error,
// which keeps every diagnostic record of the handle with its SQLSTATE and native code.

#include <sql.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace odbc {

struct DiagnosticRecord {
    std::string sqlState;
    std::int32_t nativeError = 0;
    std::string message;

    friend bool operator==(const DiagnosticRecord&, const DiagnosticRecord&) = default;
};

class Error : public std::runtime_error {
public:
    // call names the ODBC function, for a failure that the driver describes with no record.
    Error(std::string call, SQLRETURN returnCode, std::vector<DiagnosticRecord> records);

    const std::string& call() const noexcept { return call_; }
    SQLRETURN returnCode() const noexcept { return returnCode_; }
    // Every record of the failed call, in the driver's order; none for an invalid handle.
    const std::vector<DiagnosticRecord>& records() const noexcept { return records_; }
    // The first record's message, or a text naming the call when there is no record.
    std::string firstMessage() const;

private:
    std::string call_;
    SQLRETURN returnCode_;
    std::vector<DiagnosticRecord> records_;
};

// The records as "[SQLSTATE] message" in order, joined by separator; "" for none.
std::string recordsText(const std::vector<DiagnosticRecord>& records, const std::string& separator);

// Every diagnostic record of the handle, in order; none for a null handle.
std::vector<DiagnosticRecord> diagnosticRecords(SQLSMALLINT handleType, SQLHANDLE handle);

// The error result and the invalid-handle result: the results that no caller may go on from.
inline bool failed(SQLRETURN rc) noexcept { return rc == SQL_ERROR || rc == SQL_INVALID_HANDLE; }

// Returns rc for every result but a failure (success, success with information, no data,
// need data, still executing); raises odbc::Error with the handle's records for a failure.
SQLRETURN check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* call);

template <typename Owner>
SQLRETURN check(SQLRETURN rc, const Owner& owner, const char* call) {
    return check(rc, Owner::type, owner.get(), call);
}

}  // namespace odbc
