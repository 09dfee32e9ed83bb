#include "common/testing/program_fixture.h"

#include "ado/connection.h"
#include "zelk/user_interface.h"

#include <sqlite3.h>

#include "test_services.h"

#include <cstdlib>
#include <filesystem>

namespace tarnwick::testing {

void ProgramFixture::SetUp() {
    home = makeTempFolder("program-home");
    ::setenv("TARNWICK_HOME", home.c_str(), 1);
    ui = std::make_shared<ScriptedUserInterface>();
    zelk::SetUserInterface(ui);
    context = std::make_unique<ProgramContext>(ui);
    dialogs = std::make_shared<ScriptedResultDialogs>();
    context->setResultDialogs(dialogs);
    context->setProgramDir(home);
    context->setEngine(zelk::CreateTarnwick());
    engine = context->engine().get();
}

void ProgramFixture::TearDown() {
    context.reset();
    dialogs.reset();
    zelk::SetUserInterface(nullptr);
    ui->verify();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

std::string ProgramFixture::makeSqliteFile(const std::string& name, const std::vector<std::string>& statements) const {
    return makeSqliteDatabase(home + "/" + name, statements);
}

std::string makeSqliteDatabase(const std::string& path, const std::vector<std::string>& statements) {
    sqlite3* database = nullptr;
    if (sqlite3_open(path.c_str(), &database) != SQLITE_OK) ADD_FAILURE() << "cannot create " << path;
    for (const std::string& statement : statements) {
        char* message = nullptr;
        if (sqlite3_exec(database, statement.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            ADD_FAILURE() << statement << ": " << (message ? message : "");
        sqlite3_free(message);
    }
    sqlite3_close(database);
    return path;
}

std::shared_ptr<ado::Connection> ProgramFixture::addServerAlias(const std::string& alias,
                                                                const DataSource& source) const {
    engine->AddDbAlias(alias, "", source.name, source.user, source.password);
    return engine->GetDbAlias(alias)->GetConnection();
}

std::string ProgramFixture::serverTableName(const std::string& stem) { return uniqueName(stem); }

}  // namespace tarnwick::testing
