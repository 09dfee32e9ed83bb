#pragma once
// What became of one run of a saved job: whether it worked and, when it did not, why. A job
// that cannot start (an alias that is not defined, a table that is missing, a job that is gone)
// has failed as much as one whose engine call failed. A batch script reads the outcome as the
// job's STATUS; a task keeps the reason in its log and notes.

#include "common/framework/shared_procedures.h"

#include "automation/engine_error.h"

#include <string>

namespace tarnwick {

struct JobOutcome {
    bool ok = true;
    std::string failure;  // why it failed; "" when it worked

    static JobOutcome Worked() { return {}; }
    static JobOutcome Failed(std::string why) {
        return {false, why.empty() ? std::string("The job failed.") : std::move(why)};
    }
};

// The user has no job of that name (any more): raised where a job is read, so that its run
// ends as one of a job that cannot be found, not as a failure of the whole run.
class JobNotFound : public automation::EngineError {
public:
    explicit JobNotFound(const std::string& jobName)
        : EngineError(automation::kApplicationErrorBase + 1, kProgramErrorSource, "Cannot find job " + jobName) {}
};

}  // namespace tarnwick
