#pragma once
// The shared ODBC core as the provider uses it, and its failures as the provider reports
// them: a ProviderError that keeps every diagnostic record.

#include "ado/connection_errors.h"
#include "odbc/diagnostics.h"
#include "odbc/handle.h"

namespace ado::odbc {

using ::odbc::check;
using ::odbc::ConnectionHandle;
using ::odbc::StatementHandle;

[[noreturn]] void raiseOdbcFailure(const ::odbc::Error& failure);

// Runs work of the provider, turning a failed ODBC call into the provider's error.
template <typename Work>
decltype(auto) reportingOdbcFailures(Work&& work) {
    try {
        return work();
    } catch (const ::odbc::Error& failure) {
        raiseOdbcFailure(failure);
    }
}

}  // namespace ado::odbc
