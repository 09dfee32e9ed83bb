/*
 * Tests the registry that keeps database aliases by name, saves them to workspace files and loads
 * them back. Each test gets a fresh fixture with an empty registry and a folder path for its
 * files, which is deleted afterwards. Expected failures go through raisedBy, which turns the
 * exception into a value, so a test can compare its number and description and then look at what
 * the registry still holds. The save tests load the written file into a second registry, so that
 * what they find can only have come from the file.
 */
#include "facade/alias_registry.h"
#include "alias_test_support.h"
#include "aliases/db_alias.h"
#include "zelk/engine_errors.h"

#include "automation/vb_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using zelk::AliasRegistry;
using zelk::test_support::DataSource;
using zelk::test_support::Server;

// Runs the call and gives the engine error it raised.
template <typename Call>
automation::EngineError raisedBy(Call call) {
    try {
        call();
    } catch (const automation::EngineError& error) {
        return error;
    }
    // Reached only when the call returned normally. ADD_FAILURE does not leave the function, so a
    // value must still be returned, and the caller goes on with number 0 and empty texts.
    // Exceptions of other types are not caught here and reach GoogleTest.
    ADD_FAILURE() << "nothing was raised";
    return automation::EngineError(0, "", "");
}

class AliasRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = tarnwick::testing::makeTempFolder("registry"); }
    void TearDown() override { fs::remove_all(folder_); }
    // Only joins the path. A test that needs the file or folder to exist creates it itself.
    std::string file(const std::string& name) const { return folder_ + "/" + name; }
    std::string folder_;
    AliasRegistry registry_;
};

TEST_F(AliasRegistryTest, AValueNamingAnExistingFileIsValidAsItStands) {
    const std::string path = file("my data-1.db");
    // Opening the stream creates the empty file. It must exist, because the name holds a blank and
    // a hyphen, which the character check refuses.
    std::ofstream(path).flush();
    // The check may trim its argument in place, so it works on a copy that is then compared with
    // the path.
    std::string value = path;
    EXPECT_TRUE(zelk::IsValidAliasValue(value));
    EXPECT_EQ(value, path);
    std::string pattern = folder_ + "/my*.db";
    EXPECT_TRUE(zelk::IsValidAliasValue(pattern));
    // The hyphen matters: a folder name made only of accepted characters could pass the character
    // check and would not show that folders do not count.
    fs::create_directory(file("sub-folder"));
    std::string subFolder = file("sub-folder");  // a folder is no file
    EXPECT_FALSE(zelk::IsValidAliasValue(subFolder));
}

TEST_F(AliasRegistryTest, NamesAreKeptTrimmedAndFoundWithoutRegardToCase) {
    registry_.Add("  Sales  ", "", "", "", "");
    const auto alias = registry_.Get("SALES");
    EXPECT_EQ(alias->Name(), "Sales");
    // Get reduces a qualified text to the name in its brackets and looks that up in lower case,
    // the form in which the collection keeps its keys (counted from 1). FindExact compares the
    // spelling instead and gives null where Get would raise.
    EXPECT_EQ(registry_.Get("[sales].Orders"), alias);
    EXPECT_EQ(registry_.All()->keyAt(1), "sales");
    EXPECT_EQ(registry_.FindExact("Sales"), alias);
    EXPECT_EQ(registry_.FindExact("sales"), nullptr);

    // The duplicate is found by the lower-case key, while the message quotes the name as the
    // caller wrote it. The first alias stays and nothing is added.
    const auto duplicate = raisedBy([&] { registry_.Add("sALES", "", "", "", ""); });
    EXPECT_EQ(duplicate.number(), zelk::EngineErrorNumber(39));
    EXPECT_EQ(duplicate.description(), "Alias 'sALES' already defined.");
    EXPECT_EQ(registry_.All()->count(), 1u);
}

TEST_F(AliasRegistryTest, InvalidValuesAreRefusedNamingThemButNeverThePassword) {
    struct Case {
        // The last member is the text the message must quote after "Invalid object name: ".
        std::string name, database, dsn, uid, pwd, named;
    };
    // Each row breaks one argument of Add, in the order name, database, data source, user id,
    // password. For the password the message names the alias instead of quoting the value.
    const std::vector<Case> cases{
        {"bad name", "", "", "", "", "bad name"},
        {"a", "no such-file.db", "", "", "", "no such-file.db"},
        {"a", "", "my-dsn", "", "", "my-dsn"},
        {"a", "", "", "us\ner", "", "us\ner"},
        {"a", "", "", "u", "secret\r\nline", "the password of alias a"},
    };
    for (const auto& c : cases) {
        const auto error = raisedBy([&] { registry_.Add(c.name, c.database, c.dsn, c.uid, c.pwd); });
        EXPECT_EQ(error.number(), zelk::EngineErrorNumber(24));
        EXPECT_EQ(error.description(), "Invalid object name: " + c.named);
        EXPECT_EQ(error.description().find("secret"), std::string::npos);
    }
    // A refused Add leaves nothing behind. That is also why four rows can use the name "a" without
    // meeting the duplicate error.
    EXPECT_EQ(registry_.All()->count(), 0u);
}

TEST_F(AliasRegistryTest, RemovingAndLookingUpUnknownAliases) {
    registry_.Add("MixedCase", "", "", "", "");
    const auto unknown = raisedBy([&] { registry_.Remove("other"); });
    EXPECT_EQ(unknown.number(), zelk::EngineErrorNumber(40));
    EXPECT_EQ(unknown.description(), "Cannot remove a non-existing element other from Alias List");
    registry_.Remove("mixedcase");
    EXPECT_EQ(registry_.All()->count(), 0u);
    // The message carries the name taken out of the brackets and lower-cased, "mixedcase", not the
    // text that was passed. Remove, in contrast, quotes its argument.
    const auto missing = raisedBy([&] { registry_.Get("[MixedCase].t"); });
    EXPECT_EQ(missing.number(), zelk::EngineErrorNumber(44));
    EXPECT_EQ(missing.description(), "Alias mixedcase is not defined yet");
}

TEST_F(AliasRegistryTest, TheBuiltInAliasAnswersOnlyToItsExactName) {
    auto builtIn = zelk::test_support::fileAlias(file("Zelk.mdb"), zelk::kBuiltInAliasName);
    registry_.SetBuiltIn(builtIn);
    EXPECT_EQ(registry_.Get("zelk_default_dbalias"), builtIn);
    // The bracketed form finds an ordinary alias but not the built-in one, which must be given
    // whole and in its own case.
    for (const char* other : {"ZELK_DEFAULT_DBALIAS", "[zelk_default_dbalias].t"})
        EXPECT_EQ(raisedBy([&] { registry_.Get(other); }).number(), zelk::EngineErrorNumber(44)) << other;
    // The built-in alias is kept apart from the collection, so it is not counted among the
    // aliases.
    EXPECT_EQ(registry_.All()->count(), 0u);
}

TEST_F(AliasRegistryTest, ADesktopDatabaseDataSourceBecomesItsFile) {
    TARNWICK_REQUIRE_SOURCE(sqlite, Server::Sqlite);
    registry_.Add("lite", "", sqlite.name, "", "");
    const auto alias = registry_.Get("lite");
    // Add replaces the data source by the file behind it, so the alias then has a database and no
    // DSN.
    EXPECT_EQ(alias->DSN(), "");
    EXPECT_EQ(alias->Database(), tarnwick::testing::sqliteFile());
}

TEST_F(AliasRegistryTest, WorkspaceLinesAreTheAliasesThenTheAttachment) {
    fs::create_directory(file("fixed"));
    std::ofstream(file("fixed/a.txt")).flush();
    registry_.Add("one", file("fixed") + "/*.txt;fixed", "", "", "");
    registry_.Add("two", "", "", "", "");
    auto attachment = std::make_shared<automation::Collection>();
    // The empty middle line checks that blank attachment lines survive both saving and loading.
    for (const char* line : {"A", "", "C"}) attachment->add(automation::Variant(line));
    registry_.Save(file("w.zelk"), false, attachment);
    // CR LF stands between the lines and not after the last one, so the text ends with "C".
    EXPECT_EQ(tarnwick::testing::fileContents(file("w.zelk")),
              "Workspace for Tarnwick\r\n"
              "DBALIAS(one):DSN();DATABASE(" +
                  file("fixed") +
                  "/*.txt;fixed);UID();PWD()\r\n"
                  "DBALIAS(two):DSN();DATABASE();UID();PWD()\r\n"
                  "A\r\n\r\nC");

    AliasRegistry loaded;
    auto lines = std::make_shared<automation::Collection>();
    loaded.Load(file("w.zelk"), lines);
    ASSERT_EQ(loaded.All()->count(), 2u);
    EXPECT_EQ(loaded.Get("one")->Database(), file("fixed"));
    EXPECT_EQ(loaded.Get("one")->DbType(), "Text;FMT=Fixed");
    EXPECT_EQ(zelk::test_support::itemTexts(*lines), (std::vector<std::string>{"A", "", "C"}));
}

TEST_F(AliasRegistryTest, ALineThatCannotBeTakenIsSkipped) {
    const std::string text =
        "Workspace for Tarnwick\r\n"
        "DBALIAS(a):DSN();DATABASE();UID();PWD()\r\n"
        "DBALIAS(A):DSN();DATABASE();UID();PWD()\r\n"
        "DBALIAS(bad-name):DSN();DATABASE();UID();PWD()\r\n"
        "DBALIAS(b):DSN();DATABASE();UID(u);PWD(p-1)\r\n"
        "other line";
    std::ofstream(file("w.zelk"), std::ios::binary) << text;
    // Must exist before Load, so that it is there when the message about the skipped lines is
    // shown.
    const zelk::test_support::ShownMessages shown;
    registry_.Load(file("w.zelk"), nullptr);  // no attachment: the other line is skipped too
    // Only a and b are taken: "A" repeats a in another case, and "bad-name" holds a hyphen, which
    // a name may not have though the password "p-1" may.
    ASSERT_EQ(registry_.All()->count(), 2u);
    EXPECT_EQ(zelk::ConnectionPassword(*registry_.Get("b")), "p-1");
    // The lines skipped are reported by the names of their aliases.
    ASSERT_EQ(shown.texts().size(), 1u);
    // The line break before and the colon after tie the match to the start of a report line, so a
    // lone "A" elsewhere does not count.
    EXPECT_NE(shown.texts()[0].find("\r\nA: "), std::string::npos) << shown.texts()[0];
    EXPECT_NE(shown.texts()[0].find("\r\nbad-name: "), std::string::npos) << shown.texts()[0];

    // A file that is no workspace file loads nothing and says so; the aliases there stay.
    std::ofstream(file("junk.zelk"), std::ios::binary) << "not a workspace";
    const auto error = raisedBy([&] { registry_.Load(file("junk.zelk"), nullptr); });
    EXPECT_EQ(error.description(), file("junk.zelk") + " is not a workspace file.");
    EXPECT_EQ(registry_.All()->count(), 2u);
}

// Values with the marks of the line syntax in them come back exactly; a line written by the
// old writer without escapes still loads.
TEST_F(AliasRegistryTest, ValuesWithTheLineSyntaxInThemComeBackExactly) {
    // The names hold parentheses, a text that would close the field and open a UID field, the
    // escape mark itself, and "%28", which would come back as "(" if its "%" were not escaped on
    // saving.
    const std::vector<std::string> databases = {"report (2).db", "a);UID(evil.db", "100%.db", "x%28y.db"};
    for (const auto& name : databases) std::ofstream(file(name)).flush();
    for (std::size_t i = 0; i < databases.size(); ++i)
        registry_.Add("f" + std::to_string(i), file(databases[i]), "", "", "");
    const std::string userId = "us er);PWD(x {y}";
    registry_.Add("user", "", "", userId, "");
    registry_.Save(file("w.zelk"), false, nullptr);

    AliasRegistry loaded;
    loaded.Load(file("w.zelk"), nullptr);
    ASSERT_EQ(loaded.All()->count(), databases.size() + 1);
    EXPECT_EQ(loaded.Get("user")->UID(), userId);
    for (std::size_t i = 0; i < databases.size(); ++i) {
        const auto alias = loaded.Get("f" + std::to_string(i));
        EXPECT_EQ(alias->Database(), file(databases[i]));
        // Stays empty for "a);UID(evil.db" too: that text was read as part of the file name and
        // not as a field.
        EXPECT_EQ(alias->UID(), "");
    }

    // A password escaped in the line comes back whole, its ")" too.
    std::ofstream(file("old.zelk"), std::ios::binary)
        << "Workspace for Tarnwick\r\nDBALIAS(old):DSN();DATABASE(" + file("100%.db") + ");UID(u);PWD(p%zz)\r\n" +
               "DBALIAS(escaped):DSN();DATABASE();UID(u);PWD(a%29;b c{d}e%28)";
    AliasRegistry old;
    old.Load(file("old.zelk"), nullptr);
    // A "%" without two hexadecimal digits after it is kept, as in "100%.db" and "p%zz", while
    // "%29" and "%28" become ")" and "(".
    EXPECT_EQ(old.Get("old")->Database(), file("100%.db"));
    EXPECT_EQ(zelk::ConnectionPassword(*old.Get("old")), "p%zz");
    EXPECT_EQ(zelk::ConnectionPassword(*old.Get("escaped")), "a);b c{d}e(");
}

// A file cut short or written with LF alone: the first loads nothing and says where, the
// second loads every alias.
TEST_F(AliasRegistryTest, CutShortFilesLoadNothingAndLfOnlyFilesLoadEverything) {
    registry_.Add("keep", "", "", "", "");
    const std::string whole =
        "Workspace for Tarnwick\r\nDBALIAS(a):DSN();DATABASE();UID();PWD()\r\n"
        "DBALIAS(b):DSN();DATABASE();UID(u);PWD(p)";
    for (const std::size_t cut : {whole.size() - 1, whole.size() - 6, whole.size() - 20}) {
        std::ofstream(file("cut.zelk"), std::ios::binary) << whole.substr(0, cut);
        const auto error = raisedBy([&] { registry_.Load(file("cut.zelk"), nullptr); });
        EXPECT_EQ(error.description(), file("cut.zelk") + " is damaged or cut short at line 3: no alias was loaded.");
        // Only "keep" is there: the whole line for alias a is not loaded either, so a damaged file
        // changes nothing.
        EXPECT_EQ(registry_.All()->count(), 1u);
    }
    std::ofstream(file("lf.zelk"), std::ios::binary) << automation::Replace(whole, "\r\n", "\n");
    registry_.Load(file("lf.zelk"), nullptr);
    // These are "keep" and the two aliases of the file.
    EXPECT_EQ(registry_.All()->count(), 3u);
    EXPECT_EQ(registry_.Get("b")->UID(), "u");
}

TEST_F(AliasRegistryTest, AFailedSaveIsReported) {
    registry_.Add("a", "", "", "u", "");
    // The folder does not exist, so the file cannot be created. The error must name the path.
    const auto failed = raisedBy([&] { registry_.Save(file("no-such-folder/w.zelk"), false, nullptr); });
    EXPECT_EQ(failed.number(), zelk::EngineErrorNumber(43));
    EXPECT_NE(failed.description().find("no-such-folder/w.zelk"), std::string::npos) << failed.description();
}

}  // namespace
