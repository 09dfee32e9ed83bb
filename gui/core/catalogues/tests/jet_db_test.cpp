/*
 * Checks the life of a JetDB object: finding an engine, opening a file, holding on to it, closing
 * it, and what members answer while no database is open. The tests make their own objects, since
 * the name, the connection and the engine belong to one object and carry over from call to call.
 * The last test covers the tokenizer, which needs no database.
 */
#include "core/catalogues/jet_db.h"

#include "jet_fixture.h"

#include "ado/recordset.h"

#include <filesystem>
#include <fstream>

namespace tarnwick {
namespace {

class JetDbTest : public testing::JetFileFixture {
protected:
    void SetUp() override {
        JetFileFixture::SetUp();
        // SQLite leaves a new file empty until something is written, so the table makes this a
        // real database; ASecondOpenKeepsTheFirstFile recognises the file by it.
        path = makeFile("lab.mdb", {"CREATE TABLE t (x)"});
    }

    std::string path;
};

TEST_F(JetDbTest, OpensTheDatabaseOnceAndClosesIt) {
    JetDB jdb;
    // Filled beforehand to show that a successful open clears the message.
    std::string message = "left over";
    ASSERT_TRUE(jdb.DbOpen(path, message));
    EXPECT_EQ(message, "");
    EXPECT_TRUE(jdb.ConnectionOk());
    EXPECT_EQ(jdb.DbName(), path);
    EXPECT_TRUE(jdb.DbClose(message));
    EXPECT_FALSE(jdb.ConnectionOk());
    // A second close is reported as a failure with a message, not passed over.
    EXPECT_FALSE(jdb.DbClose(message));
    EXPECT_EQ(message, "No database opened");
    EXPECT_EQ(jdb.DbName(), path);  // closing keeps the name
}

TEST_F(JetDbTest, AMissingFileIsNotMadeAndGivesTheErrorText) {
    JetDB jdb;
    std::string missing = folder + "/missing.mdb";
    std::string message;
    EXPECT_FALSE(jdb.DbOpen(missing, message));
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(jdb.ConnectionOk());
    // Opening with SQLite's defaults would create the file, so DbOpen has to ask for an existing
    // one.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(JetDbTest, AFileThatIsNoDatabaseGivesSqlitesMessage) {
    const std::string text = folder + "/notes.mdb";
    // The stream is a temporary: it is closed at the end of this statement, so the text is on disk
    // before DbOpen reads it.
    std::ofstream(text) << "these are notes, not a database, and they are long enough to be read as a header\n";
    JetDB jdb;
    std::string message;
    EXPECT_FALSE(jdb.DbOpen(text, message));
    EXPECT_NE(message.find("file is not a database"), std::string::npos) << message;
    EXPECT_FALSE(jdb.ConnectionOk());
    EXPECT_EQ(jdb.DbName(), "");
}

// An open object keeps its file: the same file again is fine, another one is refused by name.
TEST_F(JetDbTest, ASecondOpenKeepsTheFirstFile) {
    const std::string other = makeFile("other.mdb", {"CREATE TABLE u (y)"});
    JetDB jdb;
    std::string message;
    ASSERT_TRUE(jdb.DbOpen(path, message));
    // The same file under another spelling is accepted, and DbName takes the new spelling, as the
    // checks below show.
    EXPECT_TRUE(jdb.DbOpen(folder + "/./lab.mdb", message));
    EXPECT_EQ(message, "");
    EXPECT_FALSE(jdb.DbOpen(other, message));
    EXPECT_EQ(message, "Database " + folder + "/./lab.mdb is already open");
    EXPECT_EQ(jdb.DbName(), folder + "/./lab.mdb");
    auto tables = jdb.GetTableList(message);
    ASSERT_NE(tables, nullptr);
    // Items count from 1. Table t belongs to lab.mdb, so the refused open did not switch files.
    EXPECT_EQ(tables->item(1).toString(), "t");
}

TEST_F(JetDbTest, EngineLookUpTriesTheNamesInOrder) {
    JetDB registered;
    EXPECT_TRUE(registered.hasEngine());
    EXPECT_EQ(registered.DaoEngineNames(), std::vector<std::string>{"DAO.DBEngine"});

    // The first name finds no engine, so the look-up has to go on to the second.
    JetDB later(std::vector<std::string>{"No.Such.Engine", "DAO.DBEngine.120"});
    EXPECT_TRUE(later.hasEngine());
    std::string message;
    EXPECT_TRUE(later.DbOpen(path, message));

    // Two ways to have no engine: no names to try, and a name that gives no DAO engine.
    for (JetDB::EngineNames names : {JetDB::EngineNames(std::vector<std::string>{}),
                                     JetDB::EngineNames(std::vector<std::string>{"Excel.Application"})}) {
        JetDB none(names);
        EXPECT_FALSE(none.hasEngine());
        EXPECT_FALSE(none.DbOpen(path, message));
        EXPECT_EQ(message, "Cannot find dbEngine");
        EXPECT_EQ(none.GetTableList(message), nullptr);
        // The same failure is spelled "DbEngine" here and "dbEngine" by DbOpen; the texts are
        // compared exactly.
        EXPECT_EQ(message, "Cannot find DbEngine");
        // The engine is looked up when the object is made, so names set later do not supply one.
        none.setDaoEngineNames(std::vector<std::string>{"DAO.DBEngine"});  // too late: no engine
        EXPECT_FALSE(none.DbOpen(path, message));
    }
}

TEST_F(JetDbTest, MembersTellAClosedDatabase) {
    JetDB jdb;
    std::string message;
    EXPECT_EQ(jdb.GetIndex("t", message), nullptr);
    EXPECT_EQ(message, "Database not open");
    EXPECT_EQ(jdb.GetPrimaryKey("t", message), "");
    EXPECT_EQ(message, "Database not open");
    EXPECT_EQ(jdb.SQLRead("SELECT 1", message), nullptr);
    EXPECT_EQ(message, "Database not open");
    std::string props, fields;
    // On a closed database GetRelation returns false with a message; it throws for an unknown name
    // once a database is open.
    EXPECT_FALSE(jdb.GetRelation("r", props, fields, message));
    EXPECT_EQ(message, "Database not open");
}

TEST(JetDbTokens, TheTokenizerStopsAfterAFinalSeparator) {
    struct Case {
        std::string text;
        std::vector<std::string> tokens;
    };
    for (const Case& c : {Case{"a||c", {"a", "", "c"}}, Case{"a|b|", {"a", "b"}}, Case{"", {}}, Case{"|", {""}}}) {
        std::vector<std::string> tokens;
        // Positions count from 1, and GetNextToken moves start on at each call, which is what ends
        // the loop.
        std::size_t start = 1;
        // For "|" the first call must set token to ""; if it left it alone, "kept" would be
        // collected instead.
        std::string token = "kept";
        while (JetDB::GetNextToken(start, c.text, '|', token)) tokens.push_back(token);
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }
}

}  // namespace
}  // namespace tarnwick
