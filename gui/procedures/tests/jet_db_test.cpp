/*
 * Checks that JetDB opens an existing file, reports its state and closes it, and that failures
 * come back as false with a text in the message argument. Each test gets its own temporary folder,
 * removed afterwards.
 */
#include "procedures/jet_db.h"

#include "test_services.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

namespace tarnwick {
namespace {

class JetDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::makeTempFolder("jetdb");
        path = folder + "/lab.mdb";
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
        // Creating a table makes SQLite write a real database file, since opening alone can leave
        // it empty.
        sqlite3_exec(database, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
        sqlite3_close(database);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string folder;
    std::string path;
};

TEST_F(JetDbTest, OpensTheDatabaseOnceAndClosesIt) {
    JetDB jdb;
    // Filled beforehand to show that a successful open clears it.
    std::string message = "left over";
    ASSERT_TRUE(jdb.DbOpen(path, message));
    EXPECT_EQ(message, "");
    EXPECT_TRUE(jdb.isOpen());
    EXPECT_EQ(jdb.path(), path);
    EXPECT_TRUE(jdb.DbClose(message));
    EXPECT_FALSE(jdb.isOpen());
    EXPECT_FALSE(jdb.DbClose(message));
    EXPECT_EQ(message, "No database opened");
}

TEST_F(JetDbTest, AMissingFileIsNotMadeAndGivesTheErrorText) {
    JetDB jdb;
    std::string missing = folder + "/missing.mdb";
    std::string message;
    EXPECT_FALSE(jdb.DbOpen(missing, message));
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(jdb.isOpen());
    // SQLite creates missing files by default, so this must be checked.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace tarnwick
