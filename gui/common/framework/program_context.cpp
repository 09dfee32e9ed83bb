/*
 * Sets up the state shared by the program's windows and hands out the engine and database
 * connection. Both start empty and are set later, so code that cannot work without them goes
 * through the require methods, which raise an error instead of returning null.
 */
#include "common/framework/program_context.h"

#include "common/dialogs/result_dialogs.h"
#include "common/framework/one_box_per_failure.h"

#include "ado/connection.h"
#include "automation/engine_error.h"
#include "zelk/tarnwick.h"

namespace tarnwick {
namespace {

constexpr std::int32_t kObjectVariableNotSet = 91;

}  // namespace

ProgramContext::ProgramContext(std::shared_ptr<ui::UserInterface> userInterface)
    : userInterface_(std::make_shared<OneBoxPerFailure>(std::move(userInterface))) {
    // Read once, here: settings_ is declared before engineCall_, so both exist by now, and a later
    // change of the setting does not reach engineCall_ through this code.
    engineCall_.setProgressDelay(std::chrono::milliseconds(settings_.engineProgressDelayMs()));
}

ProgramContext::~ProgramContext() = default;

void ProgramContext::setEngine(std::shared_ptr<zelk::ITarnwick> engine) { engine_ = std::move(engine); }

void ProgramContext::setAppDbConnection(std::shared_ptr<ado::Connection> connection) {
    appDbConnection_ = std::move(connection);
}

zelk::ITarnwick& ProgramContext::requireEngine() const { return RequireEngine(engine_); }

const std::shared_ptr<ado::Connection>& ProgramContext::requireAppDbConnection() const {
    // The reference returned is to the member itself, so a later setAppDbConnection changes what
    // its holder sees.
    if (!appDbConnection_)
        automation::raiseRuntimeError(kObjectVariableNotSet, "Object variable or With block variable not set");
    return appDbConnection_;
}

void ProgramContext::setResultDialogs(std::shared_ptr<ResultDialogs> dialogs) { resultDialogs_ = std::move(dialogs); }

}  // namespace tarnwick
