#include "ado/connection_errors.h"

#include "ado/ado_error.h"

namespace ado {
namespace {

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

ProviderError::ProviderError(std::vector<Error> records)
    : EngineError(firstOf(records).number, firstOf(records).source, firstOf(records).description),
      records_(std::move(records)) {}

void raiseProviderError(std::int32_t number, const std::string& source, const std::string& description,
                        const std::string& sqlState, std::int32_t nativeError) {
    throw ProviderError({Error{number, source, description, sqlState, nativeError}});
}

}  // namespace ado
