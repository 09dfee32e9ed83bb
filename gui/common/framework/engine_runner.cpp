/*
 * Decides where engine work runs: on the caller's thread, or through EngineCall on the engine
 * thread. Both runners look the engine up for each call, so a missing one raises error 91 then.
 */
#include "common/framework/engine_runner.h"

#include "common/framework/program_context.h"
#include "common/framework/shared_procedures.h"

#include "ado/ado_error.h"
#include "automation/engine_error.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kObjectVariableNotSet = 91;

}  // namespace

bool isCancellation(const automation::EngineError& error) {
    // The source must match too: the same ADO number from another source is not the user's cancel.
    return error.number() == ado::error::adErrOperationCancelled && error.source() == kProgramErrorSource;
}

void RaiseCancellation() {
    throw automation::EngineError(ado::error::adErrOperationCancelled, kProgramErrorSource, kOperationCancelledText);
}

zelk::ITarnwick& RequireEngine(const std::shared_ptr<zelk::ITarnwick>& engine) {
    if (!engine) automation::raiseRuntimeError(kObjectVariableNotSet, "Object variable or With block variable not set");
    return *engine;
}

zelk::ITarnwick& DirectEngineRunner::engine() { return RequireEngine(engine_); }

void DirectEngineRunner::run(const std::string&, const std::function<void(zelk::ITarnwick&)>& work, ProgressDisplay) {
    work(engine());
}

zelk::ITarnwick& ProgramEngineRunner::engine() { return context_.requireEngine(); }

void ProgramEngineRunner::run(const std::string& caption, const std::function<void(zelk::ITarnwick&)>& work,
                              ProgressDisplay display) {
    // The engine is looked up inside the job, so error 91 comes back as the call's outcome.
    // Capturing by reference works because run waits for the job.
    context_.engineCall().run(
        owner_, QString::fromStdString(caption), [&] { work(context_.requireEngine()); }, display);
}

}  // namespace tarnwick
