#pragma once
// The batch interpreter's host in the program: scripts come from the user's job store, lines go
// to the engine's open log, messages to the program context's user interface (a logging one
// during unattended runs) and every job of another kind to the given runner, whose outcome
// the script sees; the user's Cancel, when it came, ends the run instead.

#include "core/jobs/batch_interpreter.h"

#include <functional>
#include <string>

namespace tarnwick {

class ProgramContext;

class ProgramBatchHost : public BatchHost {
public:
    using JobRunner = std::function<JobOutcome(JobTable, const std::string& jobName)>;

    ProgramBatchHost(ProgramContext& context, JobStore& store, JobRunner runner)
        : context_(context), store_(store), runner_(std::move(runner)) {}

    BatchStatements loadScript(const std::string& jobName, BatchLabels& labels) override;
    JobOutcome runJob(JobTable table, const std::string& jobName) override;
    void writeLog(const std::string& line) override;
    ui::UserInterface& userInterface() override;
    // The interface of the run's messages in place of the program's.
    void setUserInterface(ui::UserInterface& userInterface) { userInterface_ = &userInterface; }

private:
    ProgramContext& context_;
    JobStore& store_;
    JobRunner runner_;
    ui::UserInterface* userInterface_ = nullptr;
};

}  // namespace tarnwick
