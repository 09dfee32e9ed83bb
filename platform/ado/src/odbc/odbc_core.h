#pragma once
// The shared ODBC core as the provider uses it, and its failures as the provider reports
// them: a ProviderError that keeps every diagnostic record.

#include "ado/connection_errors.h"
#include "odbc/diagnostics.h"
#include "odbc/handle.h"
#include "odbc/sqlite_busy_wait.h"

namespace ado::odbc {

using ::odbc::check;
using ::odbc::ConnectionHandle;
using ::odbc::StatementHandle;

[[noreturn]] void raiseOdbcFailure(const ::odbc::Error& failure);

// Runs work of the provider, turning a failed ODBC call into the provider's error; given the
// connection, a SQLite file that stayed locked is named in it.
template <typename Work>
decltype(auto) reportingOdbcFailures(Work&& work, SQLHDBC connection = SQL_NULL_HDBC) {
    try {
        return work();
    } catch (const ::odbc::Error& failure) {
        raiseOdbcFailure(connection != SQL_NULL_HDBC ? ::odbc::namingLockedFile(failure, connection) : failure);
    }
}

}  // namespace ado::odbc
