#pragma once
// The runners of saved jobs without a window, which batch runs hand every job of another kind
// to: a validation job, a data-management job, a copy-database job. Each reads its job of the
// user's store, writes everything it has to say, its failure included, to the engine's open log
// (the task's) and returns its outcome; a failure never leaves a runner as an error, except the
// user's Cancel, which ends the run it belongs to. A job that is not found has failed.

#include "core/jobs/job_outcome.h"
#include "core/jobs/job_store.h"

#include <string>

namespace ui {
class UserInterface;
}

namespace tarnwick {

class EngineRunner;

class JobRunners {
public:
    // engine: where the jobs' engine calls run; the jobs are those of the store's user, on its
    // application database.
    JobRunners(EngineRunner& engine, JobStore& store, ui::UserInterface& userInterface)
        : engine_(engine), store_(store), userInterface_(userInterface) {}

    // Failed when the engine raised; rows that break the rules are the job's report, no failure.
    JobOutcome RunValidationJob(const std::string& jobName);
    // Failed when the operation gave back a failure.
    JobOutcome RunDataTransJob(const std::string& jobName);
    // The job on a plan of its own, so that an open copy wizard keeps its plan; failed when a
    // table or an index could not be made.
    JobOutcome RunCopyDbJob(const std::string& jobName);
    // The runner of the table's kind; a batch job has none.
    JobOutcome Run(JobTable table, const std::string& jobName);

private:
    template <typename Work>
    JobOutcome Logged(Work&& work);
    JobOutcome NotFound(const std::string& jobName);
    void WriteLog(const std::string& line);

    EngineRunner& engine_;
    JobStore& store_;
    ui::UserInterface& userInterface_;
};

// A data-management job's side as the engine takes it: a stored query as it is for the
// source word "SOURCE_BY_QUERY", else "table(fields)" with " ON filter" when the trimmed filter
// is not empty.
std::string SyncDefinitionOf(const std::string& table, const std::string& fields, const std::string& filter,
                             bool mayBeQuery);

}  // namespace tarnwick
