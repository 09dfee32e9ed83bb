#pragma once
// A test of the program with a real engine on a fresh program folder (TARNWICK_HOME): the
// program context and the engine share one scripted user interface, and the context has
// scripted result dialogs; the test scripts both.

#include "common/framework/program_context.h"
#include "common/testing/scripted_result_dialogs.h"
#include "common/testing/scripted_user_interface.h"

#include "test_services.h"

#include "zelk/tarnwick.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ado {
class Connection;
}

namespace tarnwick::testing {

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new SQLite database file in the program folder, with the statements run.
    std::string makeSqliteFile(const std::string& name, const std::vector<std::string>& statements = {}) const;
    // Registers the server's data source as the alias and returns the alias's connection.
    std::shared_ptr<ado::Connection> addServerAlias(const std::string& alias, const DataSource& source) const;
    // A table name of this test on a shared server ("stem_<pid>_<n>"): the same for one stem
    // throughout the test.
    static std::string serverTableName(const std::string& stem);

    std::string home;
    std::shared_ptr<ScriptedUserInterface> ui;
    std::shared_ptr<ScriptedResultDialogs> dialogs;
    std::unique_ptr<ProgramContext> context;
    zelk::ITarnwick* engine = nullptr;  // the context's
};

// The SQLite database file at path (made when missing), with the statements run; the path.
std::string makeSqliteDatabase(const std::string& path, const std::vector<std::string>& statements);

}  // namespace tarnwick::testing
