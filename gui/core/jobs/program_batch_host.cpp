#include "core/jobs/program_batch_host.h"

#include "common/framework/engine_runner.h"

#include "ado/cancellation.h"

#include "zelk/tarnwick.h"

namespace tarnwick {

BatchStatements ProgramBatchHost::loadScript(const std::string& jobName, BatchLabels& labels) {
    return LoadBatchScript(store_, jobName, labels, userInterface());
}

JobOutcome ProgramBatchHost::runJob(JobTable table, const std::string& jobName) {
    const JobOutcome outcome = runner_ ? runner_(table, jobName) : JobOutcome::Worked();
    // the runners log their failures and go on; the user's Cancel ends the whole run here
    if (ado::cancellationRequested()) RaiseCancellation();
    return outcome;
}

void ProgramBatchHost::writeLog(const std::string& line) { engine_.engine().WriteLogFile(line, false); }

}  // namespace tarnwick
