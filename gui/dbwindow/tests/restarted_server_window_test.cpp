// A database window on an alias whose PostgreSQL server restarts while the window stays open:
// its tree, Refresh and catalogue reads go on on the alias's new session without the window
// being opened again; while the server stays down each of them fails with the same message,
// one try each; and a transaction whose session was lost ends with its rollback, the window's
// next statement running on a new session.

#include "window_fixture.h"

#include "dbwindow/object_tree.h"

#include "common/testing/window_look.h"
#include "core/testing/scripted_user_interface.h"

#include "zelk/db_alias.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"

#include <QAction>
#include <QLabel>

namespace tarnwick {
namespace {

using testing::childNamed;
using testing::childTexts;
using testing::expandNode;

class RestartedServerWindowTest : public testing::DatabaseWindowFixture {
protected:
    void TearDown() override {
        // a test that failed with the server down leaves it running for the next one
        if (stopped) testing::startSparePostgres();
        if (server) {
            try {
                server->execute("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
            } catch (const automation::EngineError&) {
                // the test failed with the server down
            }
        }
        DatabaseWindowFixture::TearDown();
    }

    // The server's connection of the test (the alias's own) and, on it, a schema of this test
    // with a table of two columns holding one row.
    void makeSchema(const testing::DataSource& spare) {
        server = addServerAlias("spare", spare);
        schema = serverTableName("restart");
        for (const std::string& statement :
             {"DROP SCHEMA IF EXISTS " + schema + " CASCADE", "CREATE SCHEMA " + schema,
              "CREATE TABLE " + schema + ".parts (id integer PRIMARY KEY, name varchar(20))",
              "INSERT INTO " + schema + ".parts VALUES (1, 'bolt')"})
            server->execute(statement);
    }

    // The schema's node under the folder, the folder and the schema expanded as a user does.
    QTreeWidgetItem& schemaNode(const char* folder) {
        QTreeWidgetItem& folderNode = childNamed(*window->objectTree().DBOTreeControl().topLevelItem(0), folder);
        expandNode(*window, folderNode);
        QTreeWidgetItem& node = childNamed(folderNode, schema);
        expandNode(*window, node);
        return node;
    }

    void refresh() { window->findChild<QAction*>("mnuRefresh")->trigger(); }
    // The texts of the message boxes shown so far.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& asked : ui->asked())
            if (asked.request.kind == ::ui::Request::Kind::Message) texts.push_back(asked.request.text);
        return texts;
    }
    std::string panel(const char* key) const { return window->StatusPanel(key).text().toStdString(); }

    // The spare server stopped at once, or in a fast shutdown; started again.
    void crash() { stopped = testing::crashSparePostgres(); }
    void stop() { stopped = testing::stopSparePostgres(); }
    void start() { stopped = !testing::startSparePostgres(); }

    std::shared_ptr<ado::Connection> server;
    std::string schema;
    bool stopped = false;
};

TEST_F(RestartedServerWindowTest, TheTreeRefreshAndCatalogueReadsGoOnAfterTheServerRestarted) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    makeSchema(spare);
    openWindow("spare", false);
    EXPECT_EQ(childTexts(schemaNode("Table")), std::vector<std::string>{"parts"});
    server->execute("CREATE VIEW " + schema + ".part_names AS SELECT name FROM " + schema + ".parts");

    stop();
    ASSERT_TRUE(stopped) << "the spare server stops";
    start();
    ASSERT_FALSE(stopped) << "the spare server starts again";
    // a folder not read before: the catalogue, read on the window's connection
    EXPECT_EQ(childTexts(schemaNode("View")), std::vector<std::string>{"part_names"});
    // the column list of a table, read through the native library
    rightClickChoosing(childNamed(schemaNode("Table"), "parts"), "pmnuTable", "Columns");
    EXPECT_EQ(panel("ResCount"), schema + ".parts (Columns)");
    EXPECT_EQ(panel("RowCount"), "Record Count: 2");

    crash();
    ASSERT_TRUE(stopped) << "the spare server stops at once";
    start();
    ASSERT_FALSE(stopped) << "the spare server starts again";
    refresh();
    EXPECT_EQ(childTexts(schemaNode("Table")), std::vector<std::string>{"parts"});
    EXPECT_EQ(childTexts(schemaNode("View")), std::vector<std::string>{"part_names"});
    ui->verify();

    EXPECT_EQ(testing::LookAtWindow(*window, "restarted-server-window"), std::vector<std::string>{});
}

TEST_F(RestartedServerWindowTest, WhileTheServerIsDownEachRefreshFailsAlikeAndTheNextOneAfterItWorks) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    makeSchema(spare);
    openWindow("spare", false);

    crash();
    ASSERT_TRUE(stopped) << "the spare server stops at once";
    std::vector<std::vector<std::string>> shown;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // the alias's own message box tells the failure: the window shows it no second time
        ui->expectMessageContaining("Cannot open database\r\n");
        const std::size_t before = messages().size();
        refresh();
        ui->verify();
        const std::vector<std::string> all = messages();
        shown.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_EQ(window->objectTree().DBOTreeControl().topLevelItemCount(), 0);
    }
    ASSERT_EQ(shown[0].size(), 1u) << "one try and one box for each Refresh";
    EXPECT_GT(shown[0][0].size(), std::string("Cannot open database\r\n").size()) << "the driver's reason";
    EXPECT_EQ(shown[1], shown[0]) << "the same messages each time";

    start();
    ASSERT_FALSE(stopped) << "the spare server starts again";
    refresh();
    EXPECT_EQ(childTexts(schemaNode("Table")), std::vector<std::string>{"parts"});
    ui->verify();
}

TEST_F(RestartedServerWindowTest, ARollbackOnTheLostSessionEndsTheTransactionAndTheWindowGoesOn) {
    TARNWICK_REQUIRE_SPARE_POSTGRES(spare);
    makeSchema(spare);
    openWindow("spare", false);
    EXPECT_EQ(childTexts(schemaNode("Table")), std::vector<std::string>{"parts"});

    // A caller of the engine writes in a transaction on the alias's connection, as the save of
    // a result into a table does; the server restarts before the transaction ends.
    const std::shared_ptr<ado::Connection> connection = engine->GetDbAlias("spare")->GetConnection();
    connection->beginTrans();
    connection->execute("INSERT INTO " + schema + ".parts VALUES (2, 'nut')");
    crash();
    ASSERT_TRUE(stopped) << "the spare server stops at once";
    start();
    ASSERT_FALSE(stopped) << "the spare server starts again";
    EXPECT_THROW(connection->rollbackTrans(), automation::EngineError);
    EXPECT_FALSE(connection->inTransaction());

    // the window's next statements on the connection, at once
    refresh();
    EXPECT_EQ(childTexts(schemaNode("Table")), std::vector<std::string>{"parts"});
    EXPECT_EQ(childTexts(schemaNode("View")), std::vector<std::string>{});
    const auto count = connection->execute("SELECT COUNT(*) FROM " + schema + ".parts");
    EXPECT_EQ(count->fields().item(std::size_t{0}).value().toInt32(), 1)
        << "the row of the lost transaction was never written";
    ui->verify();
}

}  // namespace
}  // namespace tarnwick
