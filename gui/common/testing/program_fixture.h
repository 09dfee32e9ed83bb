#pragma once
// A test of the program with a real engine on a fresh program folder (TARNWICK_HOME): the
// program context and the engine share one scripted user interface, and the context has
// scripted result dialogs; the test scripts both.

#include "common/program_context.h"
#include "common/testing/scripted_result_dialogs.h"
#include "common/testing/scripted_user_interface.h"

#include "zelk/tarnwick.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarnwick::testing {

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new SQLite database file in the program folder, with the statements run.
    std::string makeSqliteFile(const std::string& name, const std::vector<std::string>& statements = {}) const;

    std::string home;
    std::shared_ptr<ScriptedUserInterface> ui;
    std::shared_ptr<ScriptedResultDialogs> dialogs;
    std::unique_ptr<ProgramContext> context;
    zelk::ITarnwick* engine = nullptr;  // the context's
};

}  // namespace tarnwick::testing
