#pragma once
// The runners of saved jobs without a window, which batch runs hand every job of another kind
// to: a validation job, a data-management job, a copy-database job. Each reads its job of the
// user's store and writes everything it has to say, its failure included, to the engine's open
// log (the task's); a failure never reaches the caller, except the user's Cancel, which ends
// the run it belongs to.

#include "jobs/job_store.h"

#include <string>

namespace ui {
class UserInterface;
}

namespace tarnwick {

class ProgramContext;

class JobRunners {
public:
    JobRunners(ProgramContext& context, JobStore& store, ui::UserInterface& userInterface)
        : context_(context), store_(store), userInterface_(userInterface) {}

    void RunValidationJob(const std::string& jobName);
    void RunDataTransJob(const std::string& jobName);
    void RunCopyDbJob(const std::string& jobName);
    // The runner of the table's kind; a batch job has none.
    void Run(JobTable table, const std::string& jobName);

private:
    template <typename Work>
    void Logged(Work&& work);
    void WriteLog(const std::string& line);

    ProgramContext& context_;
    JobStore& store_;
    ui::UserInterface& userInterface_;
};

// A data-management job's side as the engine takes it: a stored query as it is for the
// source word "SOURCE_BY_QUERY", else "table(fields)" with " ON filter" when the trimmed filter
// is not empty.
std::string SyncDefinitionOf(const std::string& table, const std::string& fields, const std::string& filter,
                             bool mayBeQuery);

}  // namespace tarnwick
