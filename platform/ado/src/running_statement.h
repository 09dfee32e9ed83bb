#pragma once
// A statement of a provider while it runs, under the cancellation that its thread installed
// (ado/cancellation.h), if any.

#include "ado/cancellation.h"
#include "provider.h"

#include <mutex>
#include <vector>

namespace ado {

struct Cancellation::ThreadStatements {
    explicit ThreadStatements(Cancellation& cancellation) : cancellation(cancellation) {}

    Cancellation& cancellation;
    std::mutex mutex;  // taken by this thread once a statement and by cancel()
    // The providers running a statement of this thread now, innermost last.
    std::vector<Provider*> running;
};

class RunningStatement {
public:
    // Refuses to start (adErrOperationCancelled) when the thread's cancellation came first;
    // otherwise the provider's interrupt() is what cancel() calls until the statement ends.
    explicit RunningStatement(Provider& provider);
    ~RunningStatement();
    RunningStatement(const RunningStatement&) = delete;
    RunningStatement& operator=(const RunningStatement&) = delete;

    // Called when the statement failed: a failure after cancel() is the interruption, reported
    // as adErrOperationCancelled in place of the provider's own words for it.
    void failed();

private:
    Provider& provider_;
    Cancellation::ThreadStatements* statements_;  // none when the thread has no cancellation
};

// Runs one call of the provider that executes a statement, interruptibly.
template <typename Call>
auto runInterruptibly(Provider& provider, Call&& call) -> decltype(call(provider)) {
    RunningStatement running(provider);
    try {
        return call(provider);
    } catch (...) {  // any failure is raised again after this
        running.failed();
        throw;
    }
}

}  // namespace ado
