#pragma once
// What a connection shares with its commands and recordsets: the open provider, the Errors
// of the last failure, the transaction state and what the checks of its session know. A
// recordset may outlive its connection's open state: then it finds no provider and says the
// object is closed.

#include "ado/connection_errors.h"
#include "ado/properties.h"
#include "provider.h"

#include <exception>
#include <memory>
#include <utility>

namespace ado {

struct ConnectionCore {
    std::unique_ptr<Provider> provider;
    Properties properties;
    Errors errors;
    bool inTransaction = false;
    // A call failed since the session was last asked about (ado/session_loss.h).
    bool failedSinceLossCheck = false;
    // A check found the session gone.
    bool sessionGone = false;

    Provider& requireProvider();

    // Runs a call of the provider: Errors are cleared first and filled from a failure, which
    // the next check of the session asks about.
    template <typename Call>
    auto guarded(Call&& call) -> decltype(call(std::declval<Provider&>())) {
        return recorded([&] { return call(requireProvider()); });
    }

    // Raises a failure that a call of the provider met on another thread on this connection's
    // behalf (a read ahead), as guarded() raises one: on the connection's own thread, when its
    // work reaches the failure.
    [[noreturn]] void raiseReached(const std::exception_ptr& failure) {
        recorded([&] { std::rethrow_exception(failure); });
        std::terminate();  // rethrow_exception does not return
    }

private:
    template <typename Step>
    auto recorded(Step&& step) -> decltype(step()) {
        errors.clear();
        try {
            return step();
        } catch (const ProviderError& failure) {
            errors.assign(failure.records());
            failedSinceLossCheck = true;
            throw;
        }
    }
};

}  // namespace ado
