/*
 * Checks the hook that opening a desktop database and running a statement on it pass through,
 * first with a class that logs its calls, then with Jet-style SQL on real files. The hook is
 * installed by a free function, not per connection, so it must be set before connect and put back
 * to null afterwards, or later tests would run through the recorder. The last two tests name a
 * second database file inside a query, one that exists and one that does not.
 */
#include "ado/connection.h"
#include "ado/desktop_database_preparation.h"
#include "ado/recordset.h"
#include "connection_sources.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using ado::testing::Source;

// Loads nothing; registers a function on each connection and rewrites one statement form,
// as the Jet layer loads its extension and resolves references.
class RecordingPreparation : public ado::DesktopDatabasePreparation {
public:
    void prepareConnection(sqlite3* database, const std::string& path) override {
        paths.push_back(path);
        sqlite3_create_function(
            database, "answer", 0, SQLITE_UTF8, nullptr,
            [](sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_int(context, 42); }, nullptr, nullptr);
    }
    // Logs the text as it arrives, before the rewrite, which is why the test expects the bracketed
    // form in the log. The match is exact; other SQL is handed back unchanged.
    ado::PreparedStatementText prepareStatement(sqlite3*, const std::string& sql) override {
        statements.push_back(sql);
        return {sql == "SELECT [external]" ? "SELECT answer() AS v" : sql, nullptr};
    }
    std::vector<std::string> paths;
    std::vector<std::string> statements;
};

TEST(DesktopPreparation, EveryConnectionAndStatementPassesThroughIt) {
    auto preparation = std::make_shared<RecordingPreparation>();
    ado::setDesktopDatabasePreparation(preparation);
    ado::testing::TestDatabase db(Source::Desktop);
    auto connection = db.connect();
    EXPECT_EQ(connection->execute("SELECT [external]")->fields()["v"].value().toInt32(), 42);
    EXPECT_EQ(preparation->paths, std::vector<std::string>{db.file()});
    EXPECT_EQ(preparation->statements, std::vector<std::string>{"SELECT [external]"});
    ado::setDesktopDatabasePreparation(nullptr);

    // SQLite keeps functions per connection, so this one, opened after the hook was removed, has
    // no answer() and the query fails.
    auto plain = db.connect();
    EXPECT_THROW(plain->execute("SELECT answer()"), automation::EngineError);
    EXPECT_EQ(preparation->paths.size(), 1u);
}

}  // namespace

namespace {

TEST(DesktopPreparation, DesktopFilesCarryTheJetFunctionsAndReferences) {
    ado::testing::TestDatabase other(Source::Desktop);
    other.connect()->execute(
        "CREATE TABLE parts (id INTEGER, name TEXT); INSERT INTO parts VALUES (1, 'bolt'), (2, NULL)");

    ado::testing::TestDatabase db(Source::Desktop);
    auto connection = db.connect();
    // Descending order makes TOP 1 pick id 2, whose name is NULL, so Nz has to supply 'none'.
    auto rs = connection->execute("SELECT TOP 1 id, Nz(name, 'none') AS name FROM [;DATABASE=" + other.file() +
                                  ";].parts ORDER BY id DESC");
    EXPECT_EQ(rs->fields()["id"].value().toInt32(), 2);
    EXPECT_EQ(rs->fields()["name"].value().toString(), "none");
    rs->moveNext();
    EXPECT_TRUE(rs->eof());

    // The attachment lives only while its statement runs.
    auto attached = connection->execute("SELECT count(*) AS n FROM pragma_database_list");
    // The one database left is main; a lingering attachment would make it 2.
    EXPECT_EQ(attached->fields()["n"].value().toInt32(), 1);
}

TEST(DesktopPreparation, AnUnreachableReferenceIsAProviderError) {
    ado::testing::TestDatabase db(Source::Desktop);
    auto connection = db.connect();
    EXPECT_THROW(connection->execute("SELECT * FROM [;DATABASE=/no/such/file.db;].t"), automation::EngineError);
    EXPECT_GT(connection->errors().count(), 0u);
}

}  // namespace
