#pragma once
// Tests with a real engine on a fresh program folder (TARNWICK_HOME), whose messages go to a
// scripted user interface that the test scripts. EngineFixture is what the tests of the
// program's windowless parts and those of its windows (ProgramFixture) share; CoreFixture runs
// the windowless parts without a QApplication: the engine's calls on the test's thread
// (DirectEngineRunner), and so the statements of its application database (DirectAppDatabase).

#include "common/framework/engine_runner.h"
#include "common/store/app_database.h"
#include "common/store/db_infor_store.h"
#include "core/testing/scripted_user_interface.h"

#include "scoped_env.h"
#include "test_services.h"

#include "zelk/tarnwick.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ado {
class Connection;
}

namespace tarnwick::testing {

class EngineFixture : public ::testing::Test {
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
    std::optional<ScopedEnvironment> programHomeSetting;  // TARNWICK_HOME, as it was again after the test
    std::shared_ptr<ScriptedUserInterface> ui;
    std::shared_ptr<zelk::ITarnwick> engine;
};

class CoreFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The engine's application database, opened on first use.
    std::shared_ptr<AppDatabase> appDatabase();
    // The cache of table names, as the program keeps one, read through engineRunner.
    DbInforStore& tableCache() { return *tableCache_; }

    std::unique_ptr<DirectEngineRunner> engineRunner;  // the engine's calls, where the test stands

private:
    std::shared_ptr<AppDatabase> appDatabase_;
    std::unique_ptr<DbInforStore> tableCache_;
};

// The SQLite database file at path (made when missing), with the statements run; the path.
std::string makeSqliteDatabase(const std::string& path, const std::vector<std::string>& statements);

}  // namespace tarnwick::testing
