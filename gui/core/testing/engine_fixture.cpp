/*
 * Builds and takes down the surroundings of a test: a temporary program folder, a scripted user
 * interface and a real engine created with both in place. CoreFixture nests its own runner and
 * stores inside these, made after the engine and released before it. The helpers fill SQLite
 * files, register server aliases and name tables for the tests.
 */
#include "core/testing/engine_fixture.h"

#include "ado/connection.h"
#include "zelk/user_interface.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

namespace tarnwick::testing {

void EngineFixture::SetUp() {
    home = makeTempFolder("program-home");
    // The folder setting and the user interface are in place before the engine is created, so
    // nothing it does on starting can miss them.
    programHomeSetting.emplace("TARNWICK_HOME", home);
    ui = std::make_shared<ScriptedUserInterface>();
    zelk::SetUserInterface(ui);
    engine = zelk::CreateTarnwick();
}

void EngineFixture::TearDown() {
    // The engine is let go while the user interface is still installed, so a message raised as it
    // closes reaches the script before verify() judges the run.
    engine.reset();
    zelk::SetUserInterface(nullptr);
    ui->verify();
    programHomeSetting.reset();
    std::error_code ignored;
    // The error_code overload keeps a folder that cannot be removed from throwing out of TearDown.
    std::filesystem::remove_all(home, ignored);
}

std::string EngineFixture::makeSqliteFile(const std::string& name, const std::vector<std::string>& statements) const {
    return makeSqliteDatabase(home + "/" + name, statements);
}

void CoreFixture::SetUp() {
    EngineFixture::SetUp();
    engineRunner = std::make_unique<DirectEngineRunner>(engine);
    tableCache_ = std::make_unique<DbInforStore>(*engineRunner);
}

void CoreFixture::TearDown() {
    // The table cache was built on *engineRunner, so it must go before the runner.
    tableCache_.reset();
    appDatabase_.reset();
    engineRunner.reset();
    EngineFixture::TearDown();
}

std::shared_ptr<AppDatabase> CoreFixture::appDatabase() {
    if (!appDatabase_)
        appDatabase_ = std::make_shared<DirectAppDatabase>(engine->GetDbAlias("zelk_default_dbalias")->GetConnection());
    return appDatabase_;
}

std::string makeSqliteDatabase(const std::string& path, const std::vector<std::string>& statements) {
    sqlite3* database = nullptr;
    if (sqlite3_open(path.c_str(), &database) != SQLITE_OK) ADD_FAILURE() << "cannot create " << path;
    for (const std::string& statement : statements) {
        char* message = nullptr;
        if (sqlite3_exec(database, statement.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            ADD_FAILURE() << statement << ": " << (message ? message : "");
        // message stays null when the statement succeeds, and sqlite3_free accepts null.
        sqlite3_free(message);
    }
    sqlite3_close(database);
    return path;
}

std::shared_ptr<ado::Connection> EngineFixture::addServerAlias(const std::string& alias,
                                                               const DataSource& source) const {
    engine->AddDbAlias(alias, "", source.name, source.user, source.password);
    return engine->GetDbAlias(alias)->GetConnection();
}

std::string EngineFixture::serverTableName(const std::string& stem) {
    // one name per stem within a test (a test names its table more than once), a fresh one in
    // each test, so that two tests of one process never share a table
    static std::mutex guard;
    static std::map<std::pair<std::string, std::string>, std::string> names;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::pair<std::string, std::string> key{test ? std::string(test->test_suite_name()) + "." + test->name() : "",
                                            stem};
    const std::lock_guard lock(guard);
    // try_emplace leaves a name that is already stored alone; just the first call for a key gets
    // an empty string, which is then replaced by a unique name.
    const auto [named, added] = names.try_emplace(std::move(key));
    if (added) named->second = uniqueName(stem);
    return named->second;
}

}  // namespace tarnwick::testing
