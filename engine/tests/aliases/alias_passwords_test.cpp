// Alias passwords of a saved workspace: kept in the desktop's secret store (the private one
// that scripts/test.sh starts), never in the file; asked for at load when the store has none.

#include "aliases/db_alias.h"
#include "facade/alias_registry.h"
#include "test_services.h"
#include "zelk/scramble_keys.h"
#include "zelk/text_scrambler.h"
#include "zelk/user_interface.h"

#include "ui/headless_user_interface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using zelk::AliasRegistry;

constexpr const char* kHeader = "Workspace for Tarnwick\r\n";

// Answers every password box with one text and records what it was asked.
class TypingUser : public ui::HeadlessUserInterface {
public:
    explicit TypingUser(std::optional<std::string> typed) : typed_(std::move(typed)) {}
    std::optional<std::string> password(const std::string& prompt, const std::string&) override {
        prompts.push_back(prompt);
        return typed_;
    }
    std::vector<std::string> prompts;

private:
    std::optional<std::string> typed_;
};

class AliasPasswords : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = tarnwick::testing::makeTempFolder("passwords");
        zelk::SetUserInterface(user_);
    }
    void TearDown() override {
        zelk::SetUserInterface(nullptr);
        fs::remove_all(folder_);
    }
    std::string file(const std::string& name) const { return folder_ + "/" + name; }
    static std::string passwordOf(const AliasRegistry& registry, const std::string& alias) {
        return zelk::ConnectionPassword(*registry.Get(alias));
    }

    std::string folder_;
    std::shared_ptr<TypingUser> user_ = std::make_shared<TypingUser>("typed-pw");
};

#define REQUIRE_SECRET_SERVICE()                                                              \
    if (!std::getenv("TARNWICK_TEST_SECRET_SERVICE")) {                                       \
        if (tarnwick::testing::inCi()) FAIL() << "the private Secret Service is not running"; \
        GTEST_SKIP() << "the private Secret Service is not running; run scripts/test.sh";     \
    }

TEST_F(AliasPasswords, APasswordGoesToTheSecretStoreAndComesBackAtLoad) {
    REQUIRE_SECRET_SERVICE();
    AliasRegistry saving;
    saving.Add("pg", "", "", "tw", "s3cr;t%(x");
    saving.Add("open", "", "", "", "");
    saving.Save(file("w.zelk"), false, nullptr);
    EXPECT_EQ(tarnwick::testing::fileContents(file("w.zelk")),
              std::string(kHeader) +
                  "DBALIAS(pg):DSN();DATABASE();UID(tw);PWD();SECRET(1)\r\n"
                  "DBALIAS(open):DSN();DATABASE();UID();PWD()");

    AliasRegistry loading;
    loading.Load(file("w.zelk"), nullptr);
    EXPECT_EQ(passwordOf(loading, "pg"), "s3cr;t%(x");
    EXPECT_EQ(passwordOf(loading, "open"), "");
    EXPECT_EQ(user_->prompts, std::vector<std::string>{});

    // The same alias in another workspace file is another password.
    fs::copy_file(file("w.zelk"), file("copy.zelk"));
    AliasRegistry copied;
    copied.Load(file("copy.zelk"), nullptr);
    EXPECT_EQ(passwordOf(copied, "pg"), "typed-pw");
    EXPECT_EQ(user_->prompts, std::vector<std::string>{"Password of the alias pg of " + file("copy.zelk") + ":"});
}

// A file written when passwords were scrambled into it still loads them, and its next save
// leaves them out of the file (and unscrambled, unless asked).
TEST_F(AliasPasswords, AnOldScrambledFileLoadsAndIsRewrittenWithoutItsPasswords) {
    REQUIRE_SECRET_SERVICE();
    const zelk::ScrambleKeys keys = zelk::WorkspaceScrambleKeys();
    std::ofstream(file("old.zelk"), std::ios::binary) << zelk::ScrambleText(
        std::string(kHeader) + "DBALIAS(pg):DSN();DATABASE();UID(tw);PWD(old-pw-7)", keys.digitKey, keys.textKey);
    AliasRegistry old;
    old.Load(file("old.zelk"), nullptr);
    EXPECT_EQ(passwordOf(old, "pg"), "old-pw-7");

    old.Save(file("old.zelk"), false, nullptr);
    const std::string rewritten = tarnwick::testing::fileContents(file("old.zelk"));
    EXPECT_EQ(rewritten, std::string(kHeader) + "DBALIAS(pg):DSN();DATABASE();UID(tw);PWD();SECRET(1)");
    old.Save(file("scrambled.zelk"), true, nullptr);
    EXPECT_EQ(
        zelk::UnscrambleText(tarnwick::testing::fileContents(file("scrambled.zelk")), keys.digitKey, keys.textKey),
        rewritten);

    AliasRegistry again;
    again.Load(file("old.zelk"), nullptr);
    EXPECT_EQ(passwordOf(again, "pg"), "old-pw-7");
    EXPECT_EQ(user_->prompts, std::vector<std::string>{});
}

// A kept password is bound to the connection it was given for: a workspace edited to point the
// alias at another data source, or another user, gets no password; the user is asked.
TEST_F(AliasPasswords, AKeptPasswordGoesOnlyToTheConnectionItWasGivenFor) {
    REQUIRE_SECRET_SERVICE();
    const std::string maria = "tarnwick_maria", pg = "tarnwick_pg", user = "tw";
    AliasRegistry saving;
    saving.Add("db", "", maria, user, "maria-secret");
    saving.Save(file("w.zelk"), false, nullptr);
    const std::string line = "DBALIAS(db):DSN(" + maria + ");DATABASE();UID(" + user + ");PWD();SECRET(1)";
    ASSERT_EQ(tarnwick::testing::fileContents(file("w.zelk")), kHeader + line);

    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string edited = line;
        edited.replace(edited.find(from), from.size(), to);
        return edited;
    };
    struct Case {
        std::string what;
        std::string line;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"as saved", line, true},
        {"another data source", replaced("DSN(" + maria + ")", "DSN(" + pg + ")"), false},
        {"another user", replaced("UID(" + user + ")", "UID(someone_else)"), false},
        {"a database file instead", replaced("DSN(" + maria + ");DATABASE()", "DSN();DATABASE(" + file("x.db") + ")"),
         false},
    };
    std::ofstream(file("x.db")) << "";  // a database file names an existing file
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user_->prompts.clear();
        std::ofstream(file("w.zelk"), std::ios::binary | std::ios::trunc) << kHeader + c.line;
        AliasRegistry loading;
        loading.Load(file("w.zelk"), nullptr);
        EXPECT_EQ(passwordOf(loading, "db"), c.kept ? "maria-secret" : "typed-pw");
        EXPECT_EQ(user_->prompts.size(), c.kept ? 0u : 1u);
    }
}

// Removing an alias removes the password kept for it: an alias of that name loaded again from
// the workspace does not come into it.
TEST_F(AliasPasswords, RemovingAnAliasRemovesItsKeptPassword) {
    REQUIRE_SECRET_SERVICE();
    AliasRegistry saving;
    saving.Add("pg", "", "", "tw", "pw-1");
    saving.Save(file("w.zelk"), false, nullptr);
    AliasRegistry loaded;
    loaded.Load(file("w.zelk"), nullptr);
    EXPECT_EQ(passwordOf(loaded, "pg"), "pw-1");
    loaded.Remove("PG");

    AliasRegistry again;
    again.Load(file("w.zelk"), nullptr);
    EXPECT_EQ(passwordOf(again, "pg"), "typed-pw");
    EXPECT_EQ(user_->prompts, std::vector<std::string>{"Password of the alias pg of " + file("w.zelk") + ":"});
}

// A user who cancels the password box gets the alias without a password.
TEST_F(AliasPasswords, ACancelledPasswordBoxLeavesTheAliasWithoutOne) {
    REQUIRE_SECRET_SERVICE();
    user_ = std::make_shared<TypingUser>(std::nullopt);
    zelk::SetUserInterface(user_);
    std::ofstream(file("w.zelk"), std::ios::binary)
        << std::string(kHeader) + "DBALIAS(pg):DSN();DATABASE();UID(tw);PWD();SECRET(1)";
    AliasRegistry registry;
    registry.Load(file("w.zelk"), nullptr);
    EXPECT_EQ(passwordOf(registry, "pg"), "");
    EXPECT_EQ(user_->prompts.size(), 1u);
}

// Without a secret store the password is not kept anywhere: the save says so, the file holds
// none, and the next load asks. Run in a process of its own, whose session bus is missing.
TEST_F(AliasPasswords, WithoutASecretStoreThePasswordIsNotKeptAndIsAskedFor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = file("w.zelk");
    EXPECT_EXIT(
        {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarnwick-bus", 1);
            AliasRegistry saving;
            saving.Add("pg", "", "", "tw", "never-kept");
            saving.Save(path, false, nullptr);
            const bool told = user_->messages() == std::vector<std::string>{
                                                       "No secret store is available: the passwords of pg were not "
                                                       "saved. They will be asked for when " +
                                                       path + " is loaded."};
            const bool fileHoldsNone = tarnwick::testing::fileContents(path).find("never-kept") == std::string::npos;
            AliasRegistry loading;
            loading.Load(path, nullptr);
            const bool asked = user_->prompts.size() == 1 && passwordOf(loading, "pg") == "typed-pw";
            std::exit(told && fileHoldsNone && asked ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
