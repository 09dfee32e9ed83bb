/*
 * Builds the exceptions that carry a provider's error records and picks out the ones that mean a
 * locked database file. The first record supplies the number, source and description that a
 * handler of the base EngineError sees.
 */
#include "ado/connection_errors.h"
#include "ado/locked_file_failure.h"

#include "ado/ado_error.h"
#include "odbc/sqlite_busy_wait.h"

namespace ado {
namespace {

// An empty list still yields one record, so the base class has a number and a text to take.
Error firstOf(const std::vector<Error>& records) {
    return records.empty() ? Error{kProviderFailure, kConnectionSource, "Unspecified error", {}, 0} : records.front();
}

}  // namespace

const Error& Errors::item(std::size_t index) const {
    if (index >= records_.size())
        throw automation::EngineError(error::adErrItemNotFound, kConnectionSource,
                                      standardDescription(error::adErrItemNotFound));
    return records_[index];
}

// The base is initialised before records_, so the firstOf calls read the list before it is moved
// from.
ProviderError::ProviderError(std::vector<Error> records)
    : EngineError(firstOf(records).number, firstOf(records).source, firstOf(records).description),
      records_(std::move(records)) {}

void raiseProviderError(std::int32_t number, const std::string& source, const std::string& description,
                        const std::string& sqlState, std::int32_t nativeError) {
    throw ProviderError({Error{number, source, description, sqlState, nativeError}});
}

bool isLockedFileFailure(const std::exception& error) noexcept {
    // The pointer form of dynamic_cast gives null for other exceptions, where a reference cast
    // would throw.
    const auto* failure = dynamic_cast<const ProviderError*>(&error);
    if (!failure) return false;
    // SQLite's own result is the native error of the desktop-database provider's records
    for (const Error& record : failure->records())
        if (record.source == kDesktopProviderSource && ::odbc::isLockedResult(record.nativeError)) return true;
    return false;
}

}  // namespace ado
