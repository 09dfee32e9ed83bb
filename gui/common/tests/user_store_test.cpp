/*
 * Checks how users are added to the USER table and logged on against it, and what is stored of
 * their passwords. AddUser and CheckUserLogin report through their result and an error text, which
 * the tests check together. The fixture works on the connection behind the engine's default alias,
 * while the tests at the end need no database at all.
 */
#include "common/store/user_store.h"

#include "common/store/password_hash.h"
#include "common/testing/program_fixture.h"

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "zelk/db_alias.h"
#include "zelk/scramble_keys.h"
#include "zelk/text_scrambler.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarnwick;

namespace {

class UserStoreTest : public tarnwick::testing::ProgramFixture {
protected:
    // The base class has to be set up first, since the connection is taken from its engine.
    void SetUp() override {
        ProgramFixture::SetUp();
        connection = engine->GetDbAlias("zelk_default_dbalias")->GetConnection();
        ASSERT_TRUE(connection);
    }
    void TearDown() override {
        // The fixture's share of the connection is given up before the base class takes down the
        // engine it came from.
        connection.reset();
        ProgramFixture::TearDown();
    }

    // The USER_CODE bytes of the user's row, read with the name bound.
    PasswordCode storedCode(const std::string& userName) {
        auto command = ado::Command::create();
        command->setActiveConnection(connection);
        command->setCommandText("SELECT USER_CODE FROM USER WHERE USER_NAME = ?");
        auto rows = command->execute(nullptr, {userName});
        // A name without a row gives an empty code, which the size check in the test then catches.
        return rows->eof() ? PasswordCode{} : rows->fields()[std::size_t{0}].value().toBytes();
    }

    // Gives the user's id, or 0 when the logon is refused; errorText then holds the reason.
    std::int32_t login(const std::string& name, const std::string& password, std::string& errorText) {
        return CheckUserLogin(name, password, connection, errorText);
    }

    std::shared_ptr<ado::Connection> connection;
};

TEST_F(UserStoreTest, RegisteredUsersLogOnWithTheirPasswordOnly) {
    // The old text shows that a successful call empties errorText and does not merely leave it
    // alone.
    std::string errorText = "left over";
    ASSERT_TRUE(AddUser("admin", "Secret 1", connection, errorText)) << errorText;
    EXPECT_EQ(errorText, "");
    // The quote in the name and in the password has to reach the database as data, not as the end
    // of an SQL string.
    ASSERT_TRUE(AddUser("O'Brien", "it's me", connection, errorText)) << errorText;

    const std::int32_t adminId = login("admin", "Secret 1", errorText);
    EXPECT_GT(adminId, 0);
    EXPECT_EQ(errorText, "");
    const std::int32_t obrienId = login("O'Brien", "it's me", errorText);
    EXPECT_GT(obrienId, 0);
    EXPECT_NE(obrienId, adminId);

    struct Case {
        std::string name, password, errorText;
    };
    // A wrong password for a known name is told apart from an unknown name. Neither a trailing
    // blank nor another user's valid password is let through, and the last name, though it reads
    // like SQL, is simply a name that nobody has.
    const Case refused[] = {
        {"admin", "secret 1", "BadPassword"},  // letter case counts
        {"admin", "Secret 1 ", "BadPassword"},      {"admin", "", "BadPassword"},
        {"O'Brien", "Secret 1", "BadPassword"},     {"nobody", "Secret 1", "NoUser"},
        {"admin' OR '1'='1", "Secret 1", "NoUser"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name + " / " + c.password);
        EXPECT_EQ(login(c.name, c.password, errorText), 0);
        EXPECT_EQ(errorText, c.errorText);
    }
}

TEST_F(UserStoreTest, TheDatabaseRefusesANameTakenInAnyCaseOrTooLong) {
    std::string errorText;
    ASSERT_TRUE(AddUser("admin", "one", connection, errorText)) << errorText;
    EXPECT_FALSE(AddUser("ADMIN", "two", connection, errorText));
    EXPECT_NE(errorText.find("UNIQUE constraint failed: USER.USER_NAME"), std::string::npos) << errorText;
    // The limit is 50 characters: 51 fail the table's CHECK constraint, while the 50 below are
    // accepted.
    EXPECT_FALSE(AddUser(std::string(51, 'n'), "two", connection, errorText));
    EXPECT_NE(errorText.find("CHECK constraint failed"), std::string::npos) << errorText;
    EXPECT_TRUE(AddUser(std::string(50, 'n'), "two", connection, errorText)) << errorText;

    EXPECT_EQ(login("ADMIN", "two", errorText), 0);  // the first user's row, any letter case
    EXPECT_EQ(errorText, "BadPassword");
    // The refused second AddUser has left the first user's password in force.
    EXPECT_GT(login("ADMIN", "one", errorText), 0);
}

TEST_F(UserStoreTest, TheStoredCodeDoesNotGiveThePasswordBack) {
    std::string errorText;
    const std::string password = "Tarnwick-pass";
    ASSERT_TRUE(AddUser("first", password, connection, errorText)) << errorText;
    ASSERT_TRUE(AddUser("second", password, connection, errorText)) << errorText;
    const PasswordCode first = storedCode("first");
    // An ASSERT, because the next line reads the first byte and an empty code has none.
    ASSERT_EQ(first.size(), kPasswordCodeSize);
    EXPECT_EQ(first[0], 1);
    EXPECT_NE(storedCode("second"), first);  // a salt of its own

    // The code is copied into a string so that it can be searched for the password in three ways:
    // as plain text, in its scrambled form, and after unscrambling the whole code.
    const std::string bytes(first.begin(), first.end());
    const zelk::ScrambleKeys keys = zelk::UserStoreScrambleKeys();
    EXPECT_EQ(bytes.find(password), std::string::npos);
    EXPECT_EQ(bytes.find(zelk::ScrambleText(password, keys.digitKey, keys.textKey)), std::string::npos);
    EXPECT_EQ(zelk::UnscrambleText(bytes, keys.digitKey, keys.textKey).find(password), std::string::npos);
}

TEST(PasswordHashTest, CodesOfAnotherFormNeverMatch) {
    const PasswordCode code = HashPassword("pw");
    EXPECT_TRUE(PasswordMatches("pw", code));
    PasswordCode otherVersion = code;
    // The first byte of a code is its version, 1 in the codes that HashPassword makes; any other
    // has to be refused even though the rest is unchanged.
    otherVersion[0] = 2;
    PasswordCode changedKey = code;
    // Flips one bit of the last byte, the smallest change there can be; the list below adds a code
    // one byte short and an empty one.
    changedKey.back() ^= 1;
    for (const PasswordCode& wrong :
         {otherVersion, changedKey, PasswordCode(code.begin(), code.end() - 1), PasswordCode{}})
        EXPECT_FALSE(PasswordMatches("pw", wrong));
}

// Without a connection both functions return their failure value, false or 0, and put the message
// into errorText, so callers need not catch an exception for this case.
TEST(UserStoreWithoutConnectionTest, TheFailureIsReportedNotRaised) {
    std::string errorText;
    EXPECT_FALSE(AddUser("a", "b", nullptr, errorText));
    EXPECT_EQ(errorText, "Object variable or With block variable not set");
    // Emptied so that the text checked next can only come from CheckUserLogin.
    errorText.clear();
    EXPECT_EQ(CheckUserLogin("a", "b", nullptr, errorText), 0);
    EXPECT_EQ(errorText, "Object variable or With block variable not set");
}

}  // namespace
