#pragma once
// The batch interpreter's host in the program: scripts come from the user's job store, lines go
// to the engine's open log (the run already stands where the engine's calls run), messages to
// the given user interface (the program's, or a logging one during unattended runs) and every
// job of another kind to the given runner, whose outcome the script sees; the user's Cancel,
// when it came, ends the run instead.

#include "core/jobs/batch_interpreter.h"

#include <functional>
#include <string>

namespace tarnwick {

class EngineRunner;

class ProgramBatchHost : public BatchHost {
public:
    using JobRunner = std::function<JobOutcome(JobTable, const std::string& jobName)>;

    ProgramBatchHost(EngineRunner& engine, JobStore& store, ui::UserInterface& userInterface, JobRunner runner)
        : engine_(engine), store_(store), userInterface_(userInterface), runner_(std::move(runner)) {}

    BatchStatements loadScript(const std::string& jobName, BatchLabels& labels) override;
    JobOutcome runJob(JobTable table, const std::string& jobName) override;
    void writeLog(const std::string& line) override;
    ui::UserInterface& userInterface() override { return userInterface_; }

private:
    EngineRunner& engine_;
    JobStore& store_;
    ui::UserInterface& userInterface_;
    JobRunner runner_;
};

}  // namespace tarnwick
