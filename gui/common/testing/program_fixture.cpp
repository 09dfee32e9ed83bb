/*
 * Builds the program context on the user interface, folder and engine of the base fixture, which
 * is therefore set up first and torn down last.
 */
#include "common/testing/program_fixture.h"

#include "zelk/user_interface.h"

namespace tarnwick::testing {

void ProgramFixture::SetUp() {
    EngineFixture::SetUp();
    context = std::make_unique<ProgramContext>(ui);
    // the engine's boxes go the program's way, as in the program
    zelk::SetUserInterface(context->sharedUserInterface());
    dialogs = std::make_shared<ScriptedResultDialogs>();
    context->setResultDialogs(dialogs);
    context->setProgramDir(home);
    context->setEngine(engine);
    engineRunner = std::make_unique<ProgramEngineRunner>(*context, nullptr);
}

// The runner was made from the context, so it is released before it.
void ProgramFixture::TearDown() {
    engineRunner.reset();
    context.reset();
    dialogs.reset();
    EngineFixture::TearDown();
}

}  // namespace tarnwick::testing
