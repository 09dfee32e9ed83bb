// Two programs that use one program folder at once keep to their own temporary tables and
// files: each makes its own names, and one ending drops only what it made. What a killed
// program left (its temporary tables, staging folders and temporary folder) is swept when the
// next one starts, never what a running one still uses.

#include "engine_test_support.h"
#include "scoped_env.h"
#include "test_services.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The helper program, with a pipe to its input and one from its output.
class Helper {
public:
    Helper() {
        int input[2], output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0) throw std::runtime_error("no pipes");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        for (int fd : {input[0], input[1], output[0], output[1]}) posix_spawn_file_actions_addclose(&actions, fd);
        char* argv[] = {const_cast<char*>(ENGINE_PROCESS_HELPER), nullptr};
        const int spawned = posix_spawn(&pid_, ENGINE_PROCESS_HELPER, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        if (spawned != 0) throw std::runtime_error("the helper did not start");
        toHelper_ = ::fdopen(input[1], "w");
        fromHelper_ = ::fdopen(output[0], "r");
    }
    ~Helper() {
        finish();
        if (fromHelper_) std::fclose(fromHelper_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    std::string line() {
        char buffer[1024];
        if (!std::fgets(buffer, sizeof buffer, fromHelper_)) return "(no line)";
        std::string text = buffer;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    // Tells the helper to release its engine object and waits until it has.
    std::string finish() {
        if (!toHelper_) return {};
        std::fputs("go\n", toHelper_);
        std::fclose(toHelper_);
        toHelper_ = nullptr;
        return line();
    }
    // Ends the helper at once, as a user's kill does: nothing of its own is cleaned up.
    void kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        if (toHelper_) std::fclose(toHelper_);
        toHelper_ = nullptr;
    }

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = 0;
    std::FILE* toHelper_ = nullptr;
    std::FILE* fromHelper_ = nullptr;
};

struct Made {
    std::string table, folder, tempDir, staged;
};

Made readMade(Helper& helper) {
    Made made;
    made.table = helper.line();
    made.folder = helper.line();
    made.tempDir = helper.line();
    made.staged = helper.line();
    return made;
}

TEST(EngineProcesses, TwoProgramsOnOneProgramFolderKeepToTheirOwnTablesAndFiles) {
    zelk::test_support::EngineFixture fixture;
    Helper first;
    Helper second;
    const Made one = readMade(first);
    const Made two = readMade(second);
    ASSERT_EQ(one.table.rfind("TEMP_", 0), 0u) << one.table;
    ASSERT_EQ(two.table.rfind("TEMP_", 0), 0u) << two.table;
    EXPECT_NE(one.table, two.table);
    EXPECT_NE(one.folder, two.folder);
    // The native library writes its result files into the program's own folder.
    EXPECT_EQ(one.tempDir, one.folder);
    EXPECT_EQ(two.tempDir, two.folder);

    EXPECT_EQ(first.finish(), "released");
    EXPECT_FALSE(zelk::test_support::applicationTableExists(fixture.home(), one.table));
    EXPECT_FALSE(fs::exists(one.folder));
    EXPECT_TRUE(zelk::test_support::applicationTableExists(fixture.home(), two.table));
    EXPECT_TRUE(fs::exists(two.folder + "VUMO_00_00_01.XML"));

    EXPECT_EQ(second.finish(), "released");
    EXPECT_FALSE(zelk::test_support::applicationTableExists(fixture.home(), two.table));
    EXPECT_FALSE(fs::exists(two.folder));
}

TEST(EngineProcesses, AStartSweepsWhatKilledProgramsLeftAndKeepsWhatRunningOnesUse) {
    // Every engine that starts sweeps the folders that ended programs left in its temporary
    // folder, an ended helper's too when another test program starts one meanwhile: the helpers
    // here keep their folders in a temporary folder of their own.
    tarnwick::testing::ScopedEnv ownTemporaryFolder;
    ownTemporaryFolder.set("XDG_RUNTIME_DIR", tarnwick::testing::makeTempFolder("engine-processes-"));
    zelk::test_support::EngineFixture fixture;
    Helper killed;
    Helper running;
    const Made gone = readMade(killed);
    const Made kept = readMade(running);
    killed.kill();
    const fs::path goneStaging = fs::path(gone.staged).parent_path();
    ASSERT_TRUE(fs::exists(goneStaging)) << "a killed save leaves its staging folder";
    ASSERT_TRUE(zelk::test_support::applicationTableExists(fixture.home(), gone.table));
    ASSERT_TRUE(fs::exists(gone.folder + "VUMO_00_00_01.XML")) << "a killed program leaves its temporary folder";
    // a folder named as programs named theirs before the names carried the start, of a
    // process that has ended (the helper)
    const fs::path goneFolder = fs::path(gone.folder).parent_path();
    const std::string prefix = goneFolder.filename().string().starts_with("tarnwick-") ? "tarnwick-engine-" : "engine-";
    const fs::path oldForm = goneFolder.parent_path() / (prefix + std::to_string(killed.pid()) + "-aB3dE9");
    fs::create_directory(oldForm);

    Helper next;
    const Made started = readMade(next);
    ASSERT_EQ(started.table.rfind("TEMP_", 0), 0u) << started.table;
    EXPECT_FALSE(fs::exists(gone.folder));
    EXPECT_FALSE(fs::exists(oldForm));
    EXPECT_TRUE(fs::exists(kept.folder + "VUMO_00_00_01.XML"));
    EXPECT_TRUE(fs::exists(started.folder));
    EXPECT_FALSE(fs::exists(goneStaging));
    EXPECT_FALSE(zelk::test_support::applicationTableExists(fixture.home(), gone.table));
    EXPECT_TRUE(fs::exists(kept.staged));
    EXPECT_TRUE(zelk::test_support::applicationTableExists(fixture.home(), kept.table));

    EXPECT_EQ(running.finish(), "released");
    EXPECT_EQ(next.finish(), "released");
    EXPECT_FALSE(zelk::test_support::applicationTableExists(fixture.home(), kept.table));
    // Only the placed file is left beside the application database: no staging folder.
    int stagingFolders = 0;
    for (const auto& entry : fs::directory_iterator(fixture.home()))
        stagingFolders += entry.path().filename().string().starts_with(".saved.zelk.partial-");
    EXPECT_EQ(stagingFolders, 0);
    EXPECT_TRUE(fs::exists(fs::path(fixture.home()) / "saved.zelk"));
}

}  // namespace
