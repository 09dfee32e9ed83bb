/*
 * Keeps the program's shared objects: the user interface arrives with the constructor, while the
 * engine, the connection and the result dialogs are handed in later through setters, each
 * replacing the object held before.
 */
#include "common/program_context.h"

#include "common/result_dialogs.h"

#include "ado/connection.h"
#include "zelk/tarnwick.h"

namespace tarnwick {

ProgramContext::ProgramContext(std::shared_ptr<ui::UserInterface> userInterface)
    : userInterface_(std::move(userInterface)) {
    engineCall_.setProgressDelay(std::chrono::milliseconds(settings_.engineProgressDelayMs()));
}

ProgramContext::~ProgramContext() = default;

void ProgramContext::setEngine(std::shared_ptr<zelk::ITarnwick> engine) { engine_ = std::move(engine); }

void ProgramContext::setAppDbConnection(std::shared_ptr<ado::Connection> connection) {
    appDbConnection_ = std::move(connection);
}

void ProgramContext::setResultDialogs(std::shared_ptr<ResultDialogs> dialogs) { resultDialogs_ = std::move(dialogs); }

}  // namespace tarnwick
