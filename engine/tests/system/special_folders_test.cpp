/*
 * Checks which folder serves as the temporary one and how a product's own folder is made beneath
 * it. Environment variables steer the lookup: XDG_RUNTIME_DIR is used when set, TMPDIR when it is
 * not. GetSpecialFolder returns a path with a closing slash, while GetProductTempFolder creates
 * its folder and returns the path without one. The tests that create folders work beneath one from
 * makeTempFolder and remove it as their last step.
 */
#include "zelk/special_folders.h"
#include "automation/engine_error.h"
#include "private_odbc_ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

using tarnwick::testing::ScopedEnv;

TEST(SpecialFolders, OnlyTheTemporaryFolderIsKnown) {
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", std::string("/run/user/7"));
    for (const char* kind : {"TEMP", "temp", "Temp"}) EXPECT_EQ(zelk::GetSpecialFolder(kind), "/run/user/7/") << kind;
    // An unknown or empty kind gives an empty string, not an error, so callers must test for it.
    for (const char* kind : {"SYSTEM", "WINDOWS", "", "TMP"}) EXPECT_EQ(zelk::GetSpecialFolder(kind), "") << kind;
    env.set("XDG_RUNTIME_DIR", std::nullopt).set("TMPDIR", std::string("/var/tmp"));
    EXPECT_EQ(zelk::GetSpecialFolder("TEMP"), "/var/tmp/");
}

TEST(SpecialFolders, ProductTempFolderIsMadeInTheSameCallAndPrivate) {
    std::string runtime = tarnwick::testing::makeTempFolder("runtime");
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime);
    const std::string expected = runtime + "/Tarnwick";
    EXPECT_EQ(zelk::GetProductTempFolder("Tarnwick"), expected);
    struct stat info {};
    ASSERT_EQ(::stat(expected.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions, here access for the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The second call meets the folder made by the first and must accept it.
    EXPECT_EQ(zelk::GetProductTempFolder("Tarnwick"), expected);

    // Beneath TMPDIR the user's name joins the folder's: Tarnwick with USER set to ann gives
    // Tarnwick-ann.
    env.set("XDG_RUNTIME_DIR", std::nullopt).set("TMPDIR", runtime).set("USER", std::string("ann"));
    EXPECT_EQ(zelk::GetProductTempFolder("Tarnwick"), runtime + "/Tarnwick-ann");
    for (const char* name : {"", "..", "a/b"}) EXPECT_THROW(zelk::GetProductTempFolder(name), automation::EngineError);
    std::filesystem::remove_all(runtime);
}

TEST(SpecialFolders, AnotherUsersTemporaryFolderIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    std::string runtime = tarnwick::testing::makeTempFolder("runtime");
    std::string taken = runtime + "/Tarnwick";
    ASSERT_EQ(::mkdir(taken.c_str(), 0777), 0);
    // The folder now belongs to user 65534 while the process runs as root, so the owner differs
    // from the caller.
    ASSERT_EQ(::chown(taken.c_str(), 65534, 65534), 0);
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime);
    try {
        zelk::GetProductTempFolder("Tarnwick");
        ADD_FAILURE() << "another user's folder was accepted";
    } catch (const automation::EngineError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_NE(e.description().find("another user"), std::string::npos) << e.description();
    }
    std::filesystem::remove_all(runtime);
}

}  // namespace
