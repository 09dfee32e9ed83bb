/*
 * Converts the shared core's failure into the provider's, record by record in their order; a
 * failure without records gives one error with its first message, so the list is never empty.
 */
#include "odbc_core.h"

namespace ado::odbc {

void raiseOdbcFailure(const ::odbc::Error& failure) {
    std::vector<Error> records;
    for (const auto& record : failure.records())
        records.push_back(
            Error{kProviderFailure, kOdbcProviderSource, record.message, record.sqlState, record.nativeError});
    if (records.empty()) records.push_back(Error{kProviderFailure, kOdbcProviderSource, failure.firstMessage(), {}, 0});
    throw ProviderError(std::move(records));
}

}  // namespace ado::odbc
