/*
 * Checks the registry keys that are answered from the environment and the system instead of a
 * stored registry: program paths, Oracle homes, database engine classes and file types. Tests that
 * depend on environment variables set them through a ScopedEnv before reading. Most reads go
 * through registryText, where nullopt means there is no value, and an empty value name asks for
 * the key's default value.
 */
#include "registry/registry_key.h"
#include "private_odbc_ini.h"

#include <gtest/gtest.h>

namespace {

using tarnwick::testing::registryText;
using tarnwick::testing::ScopedEnv;

const std::vector<std::string> kAppPaths{"SOFTWARE", "Microsoft", "Windows", "CurrentVersion", "App Paths"};

std::vector<std::string> appPath(const std::string& exe) {
    auto names = kAppPaths;
    names.push_back(exe);
    return names;
}

TEST(RegistryKey, ProgramsAppPathIsTheProgramFolder) {
    ScopedEnv env;
    env.set("TARNWICK_HOME", std::string("/home/u/tw"));
    // The folder gains a closing slash that TARNWICK_HOME lacks, while the default value below is
    // the program file inside it.
    EXPECT_EQ(registryText(registry::kLocalMachine, appPath("Tarnwick.exe"), "path"), "/home/u/tw/");
    EXPECT_EQ(registryText(registry::kLocalMachine, appPath("TARNWICK.EXE"), "Path"), "/home/u/tw/");
    EXPECT_EQ(registryText(registry::kLocalMachine, appPath("Tarnwick.exe"), ""), "/home/u/tw/tarnwick");
}

TEST(RegistryKey, NotepadIsTheUsersEditor) {
    ScopedEnv env;
    // VISUAL is cleared first because it wins over EDITOR, as the second half shows; one set on
    // the test machine would hide "vi".
    env.set("VISUAL", std::nullopt).set("EDITOR", std::string("vi"));
    EXPECT_EQ(registryText(registry::kLocalMachine, appPath("Notepad.exe"), ""), "vi");
    env.set("VISUAL", std::string("gedit"));
    EXPECT_EQ(registryText(registry::kLocalMachine, appPath("Wordpad.exe"), ""), "gedit");
    EXPECT_FALSE(registry::Key::open(registry::kLocalMachine, appPath("crw32.exe")));
}

TEST(RegistryKey, OracleHomesAreOracleHome) {
    ScopedEnv env;
    env.set("ORACLE_HOME", std::string("/opt/oracle/client"));
    // The same folder is found under three keys; "PATH" here is the name of a registry value, not
    // the environment variable.
    const std::vector<std::pair<std::vector<std::string>, std::string>> places{
        {{"SOFTWARE", "ORACLE", "HOME0"}, "ORACLE_HOME"},
        {{"SOFTWARE", "ORACLE", "ORACLE_HOMES", "ORACLE1"}, "ORACLE_HOME"},
        {{"SOFTWARE", "ORACLE", "ALL_HOMES", "ID0"}, "PATH"},
    };
    for (const auto& [key, value] : places)
        EXPECT_EQ(registryText(registry::kLocalMachine, key, value), "/opt/oracle/client") << value;
    env.set("ORACLE_HOME", std::nullopt);
    for (const auto& [key, value] : places) EXPECT_EQ(registryText(registry::kLocalMachine, key, value), std::nullopt);
}

TEST(RegistryKey, DesktopDatabaseEngineIsAlwaysInstalled) {
    for (auto hive : {registry::kLocalMachine, registry::kClassesRoot}) {
        std::vector<std::string> key{"Access.Application", "CurVer"};
        // Classes are reached through either hive: under the local machine the path becomes
        // SOFTWARE, CLASSES, Access.Application, CurVer.
        if (hive == registry::kLocalMachine) key.insert(key.begin(), {"SOFTWARE", "CLASSES"});
        auto version = registryText(hive, key, "");
        ASSERT_TRUE(version);
        EXPECT_FALSE(version->empty());
        EXPECT_NE(*version, "access.application.8");
    }
    // An empty path opens the root of the hive itself.
    auto root = registry::Key::open(registry::kClassesRoot, {});
    ASSERT_TRUE(root);
    auto classes = root->subkeys();
    EXPECT_NE(std::find(classes.begin(), classes.end(), "DAO.DBEngine"), classes.end());
}

TEST(RegistryKey, FileTypeClassIsItsMimeType) {
    // The class name is the MIME type with a dot for its slash: text/plain becomes text.plain.
    EXPECT_EQ(registryText(registry::kClassesRoot, {".txt"}, ""), "text.plain");
    EXPECT_EQ(registryText(registry::kClassesRoot, {".TXT"}, ""), "text.plain");
    EXPECT_FALSE(registry::Key::open(registry::kClassesRoot, {".no-such-extension"}));
    EXPECT_EQ(registryText(registry::kClassesRoot, {"text.plain", "Shell", "Play", "Command"}, ""), std::nullopt);
}

TEST(RegistryKey, KeysOnTheWayToASourceExistAndListTheWay) {
    auto software = registry::Key::open(registry::kLocalMachine, {"software"});
    ASSERT_TRUE(software);
    auto names = software->subkeys();
    // SOFTWARE holds no value of its own, but it must open and list the next step towards each
    // source, in this order.
    EXPECT_EQ(names, (std::vector<std::string>{"ODBC", "Microsoft", "CLASSES", "ORACLE"}));
    EXPECT_FALSE(software->value(""));
    EXPECT_FALSE(registry::Key::open(registry::kLocalMachine, {"SOFTWARE", "Seagate Software", "Crystal Reports"}));
    EXPECT_FALSE(registry::Key::open(registry::kUsers, {"SOFTWARE"}));
}

}  // namespace
