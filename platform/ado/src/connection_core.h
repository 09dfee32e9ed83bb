#pragma once
// What a connection shares with its commands and recordsets: the open provider, the Errors
// of the last failure and the transaction state. A recordset may outlive its connection's
// open state: then it finds no provider and says the object is closed.

#include "ado/connection_errors.h"
#include "ado/properties.h"
#include "provider.h"

#include <memory>
#include <utility>

namespace ado {

struct ConnectionCore {
    std::unique_ptr<Provider> provider;
    Properties properties;
    Errors errors;
    bool inTransaction = false;

    Provider& requireProvider();

    // Runs a call of the provider: Errors are cleared first and filled from a failure.
    template <typename Call>
    auto guarded(Call&& call) -> decltype(call(std::declval<Provider&>())) {
        errors.clear();
        try {
            return call(requireProvider());
        } catch (const ProviderError& failure) {
            errors.assign(failure.records());
            throw;
        }
    }
};

}  // namespace ado
