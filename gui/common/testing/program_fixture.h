#pragma once
// A test of the program with a real engine on a fresh program folder (EngineFixture): the
// program context and the engine share one scripted user interface, and the context has
// scripted result dialogs; the test scripts both.

#include "common/framework/program_context.h"
#include "common/testing/scripted_result_dialogs.h"
#include "core/testing/engine_fixture.h"
#include "core/testing/scripted_user_interface.h"

#include "test_services.h"

#include "zelk/tarnwick.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ado {
class Connection;
}

namespace tarnwick::testing {

class ProgramFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<ScriptedResultDialogs> dialogs;
    std::unique_ptr<ProgramContext> context;  // with the fixture's engine
    // The context's engine calls on the engine thread, of no window (no progress window owner).
    std::unique_ptr<ProgramEngineRunner> engineRunner;
};

}  // namespace tarnwick::testing
