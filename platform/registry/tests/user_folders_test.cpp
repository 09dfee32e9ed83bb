/*
 * Checks where the program's folders lie and which folders are accepted as the user's own. The
 * path tests only set variables and compare strings; the others work on real folders below a fresh
 * temporary one, which they remove at the end. A refused folder shows as a FolderError, whose text
 * is checked where the reason matters.
 */
#include "registry/user_folders.h"
#include "private_odbc_ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

using tarnwick::testing::ScopedEnv;
namespace fs = std::filesystem;

// Permission bits with setuid, setgid and sticky, without the file type. lstat reads a link
// itself, not its target; if it fails, the test is marked failed and the zeroed info gives 0.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(UserFolders, ProgramFolderPrecedence) {
    // TARNWICK_HOME wins and is taken as it is, less a trailing slash; XDG_DATA_HOME and HOME get
    // a tarnwick folder below them. A relative XDG_DATA_HOME counts as not set.
    struct Case {
        std::optional<std::string> home, xdg, tarnwick;
        std::string expected;
    } cases[] = {
        {"/home/u", std::nullopt, std::nullopt, "/home/u/.local/share/tarnwick"},
        {"/home/u/", "/data/xdg/", std::nullopt, "/data/xdg/tarnwick"},
        {"/home/u", "relative/xdg", std::nullopt, "/home/u/.local/share/tarnwick"},
        {"/home/u", "/data/xdg", "/opt/tw/", "/opt/tw"},
    };
    for (const auto& c : cases) {
        ScopedEnv env;
        env.set("HOME", c.home).set("XDG_DATA_HOME", c.xdg).set("TARNWICK_HOME", c.tarnwick);
        EXPECT_EQ(registry::programFolder(), c.expected);
    }
}

TEST(UserFolders, PrivateTempFolderIsTheUsersOwn) {
    ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", std::string("/run/user/1000")).set("USER", std::string("ann"));
    // The runtime folder needs no user name in the path, but below TMPDIR or /tmp the name is
    // added, which keeps users apart there.
    EXPECT_EQ(registry::privateTempFolderPath("Tarnwick"), "/run/user/1000/Tarnwick");
    env.set("XDG_RUNTIME_DIR", std::nullopt).set("TMPDIR", std::string("/var/tmp/"));
    EXPECT_EQ(registry::privateTempFolderPath("Tarnwick"), "/var/tmp/Tarnwick-ann");
    env.set("TMPDIR", std::nullopt);
    EXPECT_EQ(registry::privateTempFolderPath("Tarnwick"), "/tmp/Tarnwick-ann");
}

TEST(UserFolders, PrivateFolderIsMadeWithMode0700AndTightened) {
    std::string base = tarnwick::testing::makeTempFolder("folders");
    std::string made = base + "/a/b/Tarnwick";
    registry::ensurePrivateFolder(made);
    EXPECT_EQ(modeOf(made), 0700u);
    EXPECT_EQ(modeOf(base + "/a"), 0700u);

    std::string open = base + "/open";
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    // mkdir's mode is cut by the umask, so only chmod makes the folder really open to everyone
    // before it is tightened.
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    registry::ensurePrivateFolder(open);
    EXPECT_EQ(modeOf(open), 0700u);
    fs::remove_all(base);
}

TEST(UserFolders, FoldersThatAreNotTheUsersAreRefused) {
    std::string base = tarnwick::testing::makeTempFolder("folders");
    std::string link = base + "/link";
    ASSERT_EQ(::symlink(base.c_str(), link.c_str()), 0);
    // The link leads to a folder the user owns, and is refused all the same for being a link.
    EXPECT_THROW(registry::ensurePrivateFolder(link), registry::FolderError);

    std::string file = base + "/file";
    std::ofstream(file) << "x";
    EXPECT_THROW(registry::ensureOwnFolder(file), registry::FolderError);

    std::string readOnly = base + "/ro";
    ASSERT_EQ(::mkdir(readOnly.c_str(), 0500), 0);
    try {
        registry::ensureOwnFolder(readOnly);
        ADD_FAILURE() << "a read-only folder was accepted";
    } catch (const registry::FolderError& e) {
        EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
    }

    // The folder must belong to someone else: for an ordinary user "/" does, but root owns "/", so
    // root makes a folder and gives it to uid 65534.
    std::string foreign = ::geteuid() == 0 ? base + "/foreign" : std::string("/");
    if (::geteuid() == 0) {
        ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }
    try {
        registry::ensurePrivateFolder(foreign);
        ADD_FAILURE() << "a foreign folder was accepted";
    } catch (const registry::FolderError& e) {
        EXPECT_NE(std::string(e.what()).find("another user"), std::string::npos) << e.what();
    }
    ::chmod(readOnly.c_str(), 0700);
    // remove_all deletes the link itself without following it, so its pointing back to base does
    // no harm.
    fs::remove_all(base);
}

}  // namespace
