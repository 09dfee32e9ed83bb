/*
 * ODBC return codes are sorted here into outcomes to pass on and failures to raise. For a failure,
 * check has diagnostics gather the handle's records and throws them all in one ProviderError. It
 * must run right after the call it judges, since the next ODBC call on the same handle clears the
 * records.
 */
#include "odbc_check.h"

#include <sqlext.h>

#include <string>

namespace ado::odbc {

std::vector<Error> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    std::vector<Error> records;
    // Records count from 1. The first call that does not succeed, normally SQL_NO_DATA past the
    // last record, ends the loop, so a handle without records gives an empty list.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::string message(512, '\0');
        SQLRETURN rc = SQLGetDiagRec(handleType, handle, record, state, &native,
                                     reinterpret_cast<SQLCHAR*>(message.data()),
                                     static_cast<SQLSMALLINT>(message.size()), &length);
        // A message needs room for its terminator: a length of 700 allocates 701 bytes and reads
        // the same record number again, as reading a record does not consume it.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.assign(static_cast<std::size_t>(length) + 1, '\0');
            rc = SQLGetDiagRec(handleType, handle, record, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                               static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) break;
        message.resize(std::min<std::size_t>(static_cast<std::size_t>(length), message.size() - 1));
        records.push_back(Error{kProviderFailure, kOdbcProviderSource, std::move(message),
                                reinterpret_cast<const char*>(state), static_cast<std::int32_t>(native)});
    }
    return records;
}

SQLRETURN check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA || rc == SQL_NEED_DATA) return rc;
    auto records = handle == SQL_NULL_HANDLE ? std::vector<Error>{} : diagnostics(handleType, handle);
    // A null handle cannot be asked for records, so the call's name and return code stand in and
    // the error is never empty.
    if (records.empty())
        records.push_back(Error{kProviderFailure, kOdbcProviderSource,
                                std::string(what) + " failed (ODBC return code " + std::to_string(rc) + ")", {}, 0});
    throw ProviderError(std::move(records));
}

}  // namespace ado::odbc
