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
        sqlite3_create_function(database, "answer", 0, SQLITE_UTF8, nullptr,
                                [](sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_int(context, 42); },
                                nullptr, nullptr);
    }
    std::string prepareStatement(sqlite3*, const std::string& sql) override {
        statements.push_back(sql);
        return sql == "SELECT [external]" ? "SELECT answer() AS v" : sql;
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

    auto plain = db.connect();
    EXPECT_THROW(plain->execute("SELECT answer()"), automation::EngineError);
    EXPECT_EQ(preparation->paths.size(), 1u);
}

}  // namespace
