// The engine object as a program uses it: creation and release, the shared application
// database, and workspaces saved by one engine object and loaded by another.

#include "engine_home.h"
#include "zelk/engine_errors.h"
#include "zelk/tarnwick.h"
#include "zelk/user_interface.h"

#include "ado/connection.h"
#include "ui/headless_user_interface.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using tarnwick::testing::Server;

std::shared_ptr<ado::Connection> applicationConnection(zelk::ITarnwick& engine) {
    return engine.GetDbAlias("zelk_default_dbalias")->GetConnection();
}

TEST(EngineObject, CreationSetsTheProgramFolderUp) {
    EngineHome home;
    auto engine = zelk::CreateTarnwick();
    EXPECT_TRUE(fs::is_regular_file(home.path("Zelk.mdb")));
    EXPECT_TRUE(fs::is_regular_file(home.path("UserFun.mdb")));
    EXPECT_EQ(tarnwick::testing::fileContents(home.path("zelk_path.txt")), home.folder() + "/\r\n");
    const auto builtIn = engine->GetDbAlias("zelk_default_dbalias");
    EXPECT_EQ(builtIn->database(), home.folder() + "/Zelk.mdb");
    EXPECT_EQ(builtIn->name(), "zelk_default_dbalias");
    EXPECT_EQ(engine->GetAllDbAliases()->count(), 0u);
}

// Engine objects may be used from several threads: each has its own connection to the
// application database, open while the object lives.
TEST(EngineObject, EachEngineObjectHasItsOwnApplicationDatabaseConnection) {
    EngineHome home;
    auto first = zelk::CreateTarnwick();
    auto second = zelk::CreateTarnwick();
    const auto connection = applicationConnection(*first);
    EXPECT_NE(applicationConnection(*second), connection);

    first.reset();
    EXPECT_EQ(connection->state(), ado::adStateClosed);
    const auto secondConnection = applicationConnection(*second);
    ASSERT_EQ(secondConnection->state(), ado::adStateOpen);
    EXPECT_NO_THROW(secondConnection->execute("select count(*) from sqlite_master"));

    second.reset();
    EXPECT_EQ(secondConnection->state(), ado::adStateClosed);
}

// What the user reads when the application database cannot be had: the system's three lines
// and the file with the reason.
TEST(EngineObject, AnApplicationDatabaseThatCannotBeOpenedGivesMessage65NamingTheFile) {
    EngineHome home;
    fs::create_directory(home.path("Zelk.mdb"));
    try {
        zelk::CreateTarnwick();
        FAIL() << "the engine was created";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), static_cast<std::int32_t>(0x80040141u));
        EXPECT_EQ(error.source(), "Quillmoor");
        const std::string expected =
            "Cannot open Tarnwick's application database.\r\n"
            "Check that file Zelk.MDB is installed in the directory for Tarnwick.\r\n"
            "Make sure that Micorsoft Access (98 or later version) is installed on your machine.\r\n" +
            home.folder() + "/Zelk.mdb: ";
        EXPECT_EQ(error.description().substr(0, expected.size()), expected) << error.description();
        EXPECT_GT(error.description().size(), expected.size());
    }
    // The path file is written before the database is looked for.
    EXPECT_EQ(tarnwick::testing::fileContents(home.path("zelk_path.txt")), home.folder() + "/\r\n");
}

TEST(EngineObject, AFileThatIsNoDatabaseGivesMessage65) {
    EngineHome home;
    std::ofstream(home.path("Zelk.mdb")) << "this is no database\n";
    try {
        auto engine = zelk::CreateTarnwick();
        FAIL() << "the engine was created on a file that is no database";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), zelk::EngineErrorNumber(65));
        EXPECT_NE(error.description().find(home.folder() + "/Zelk.mdb: "), std::string::npos) << error.description();
    }
}

struct AliasValues {
    std::string name, dsn, database, uid, password;
};

void expectAlias(zelk::ITarnwick& engine, const AliasValues& expected) {
    SCOPED_TRACE(expected.name);
    const auto alias = engine.GetDbAlias(expected.name);
    EXPECT_EQ(alias->name(), expected.name);
    EXPECT_EQ(alias->DSN(), expected.dsn);
    EXPECT_EQ(alias->database(), expected.database);
    EXPECT_EQ(alias->uid(), expected.uid);
    EXPECT_EQ(zelk::ConnectionPassword(*alias), expected.password);
}

TEST(EngineObject, AWorkspaceSavedByOneEngineObjectLoadsIntoTheNext) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    TARNWICK_REQUIRE_SOURCE(maria, Server::MariaDb);
    EngineHome home;
    fs::create_directory(home.path("texts"));
    std::ofstream(home.path("texts/t.txt")) << "id\n1\n";
    std::ofstream(home.path("lite.db")).flush();  // an empty file is an empty SQLite database
    const std::vector<AliasValues> aliases{
        {"Lite", "", home.path("lite.db"), "", ""},
        {"Sales_PG", pg.name, "", pg.user, pg.password},
        {"maria", maria.name, "", maria.user, maria.password},
        {"Texts", "", home.path("texts"), "", ""},
    };
    const std::string workspace = home.path("work.zelk");
    {
        auto engine = zelk::CreateTarnwick();
        engine->AddDbAlias("Lite", home.path("lite.db"));
        engine->AddDbAlias(" Sales_PG ", "", pg.name, pg.user, pg.password);
        engine->AddDbAlias("maria", "", maria.name, maria.user, maria.password);
        engine->AddDbAlias("Texts", home.path("texts") + "/*.txt");
        for (const auto& alias : aliases) expectAlias(*engine, alias);
        auto attachment = std::make_shared<automation::Collection>();
        attachment->add(automation::Variant("WINDOW(Sales_PG)"));
        bool encrypt = false;
        engine->SaveDbAliases(workspace, encrypt, attachment);
        // Passwords never go into the file: the secret store keeps them.
        const std::string file = tarnwick::testing::fileContents(workspace);
        EXPECT_EQ(file.find(pg.password), std::string::npos);
        EXPECT_NE(file.find("UID(" + pg.user + ");PWD();SECRET(1)"), std::string::npos) << file;
    }
    auto engine = zelk::CreateTarnwick();
    auto attachment = std::make_shared<automation::Collection>();
    engine->LoadDbAliases(workspace, attachment);
    const auto all = engine->GetAllDbAliases();
    ASSERT_EQ(all->count(), aliases.size());
    for (std::size_t i = 0; i < aliases.size(); ++i) {
        EXPECT_EQ(all->item(i + 1).object<zelk::IDbAlias>()->name(), aliases[i].name);
        expectAlias(*engine, aliases[i]);
    }
    ASSERT_EQ(attachment->count(), 1u);
    EXPECT_EQ(attachment->item(1).toString(), "WINDOW(Sales_PG)");
    // The loaded aliases reach their databases.
    EXPECT_NO_THROW(engine->GetDbAlias("lite")->GetTables());
    EXPECT_NO_THROW(engine->GetDbAlias("sales_pg")->GetTables());
    EXPECT_NO_THROW(engine->GetDbAlias("MARIA")->GetTables());
}

TEST(EngineObject, ReleaseClosesTheAliasConnections) {
    TARNWICK_REQUIRE_SOURCE(pg, Server::Postgres);
    EngineHome home;
    auto engine = zelk::CreateTarnwick();
    engine->AddDbAlias("pg", "", pg.name, pg.user, pg.password);
    const auto connection = engine->GetDbAlias("pg")->GetConnection();
    ASSERT_EQ(connection->state(), ado::adStateOpen);
    engine.reset();
    EXPECT_EQ(connection->state(), ado::adStateClosed);
}

// Two engine objects of one process, each with its own interface: the messages of an engine
// object and of its aliases reach its own interface only, and the process's none of them.
TEST(EngineObject, EachEngineObjectShowsItsMessagesOnItsOwnInterface) {
    EngineHome home;
    auto processInterface = std::make_shared<ui::HeadlessUserInterface>();
    zelk::SetUserInterface(processInterface);
    auto first = zelk::CreateTarnwick();
    auto second = zelk::CreateTarnwick();
    auto firstInterface = std::make_shared<ui::HeadlessUserInterface>();
    auto secondInterface = std::make_shared<ui::HeadlessUserInterface>();
    first->SetUserInterface(firstInterface);
    second->SetUserInterface(secondInterface);

    std::string blobQuery = "select";
    EXPECT_EQ(first->SQLExecuteBlob(blobQuery), nullptr);
    // A folder alias whose folder is gone shows that it cannot list the files.
    const std::string folder = home.path("texts");
    fs::create_directory(folder);
    std::ofstream(folder + "/a.txt") << "id\r\n";
    const std::string missing = folder + "/*.txt";
    second->AddDbAlias("texts", missing, "", "", "");
    fs::remove_all(folder);
    EXPECT_FALSE(second->GetDbAlias("texts")->GetTables());

    EXPECT_EQ(firstInterface->messages(), (std::vector<std::string>{"Invalid blob query"}));
    EXPECT_EQ(secondInterface->messages(), (std::vector<std::string>{"cannot get table names for " + missing}));
    EXPECT_TRUE(processInterface->messages().empty());

    // Without an interface of its own an engine object shows its messages on the process's.
    first->SetUserInterface(nullptr);
    EXPECT_EQ(first->SQLExecuteBlob(blobQuery), nullptr);
    EXPECT_EQ(processInterface->messages(), (std::vector<std::string>{"Invalid blob query"}));
    EXPECT_EQ(firstInterface->messages().size(), 1u);
    zelk::SetUserInterface(nullptr);
}

}  // namespace
