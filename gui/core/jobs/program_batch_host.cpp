#include "core/jobs/program_batch_host.h"

#include "common/framework/engine_call.h"
#include "common/framework/program_context.h"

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

void ProgramBatchHost::writeLog(const std::string& line) { context_.requireEngine().WriteLogFile(line, false); }

ui::UserInterface& ProgramBatchHost::userInterface() {
    return userInterface_ ? *userInterface_ : context_.userInterface();
}

}  // namespace tarnwick
