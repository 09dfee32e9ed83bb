/*
 * Checks that a list of texts is stored scrambled in one file, comes back into a given number of
 * slots, and survives failures without loss. The fixture's save and load share one path, one
 * separator and one pair of keys, and both calls answer with an error text that is empty on
 * success. The last two tests work with the named log-on entries, whose keys come from
 * zelk::UserStoreScrambleKeys. Each test has a temporary folder of its own, removed afterwards.
 */
#include "common/store/logon_file.h"

#include "test_services.h"

#include "zelk/scramble_keys.h"
#include "zelk/text_scrambler.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

using namespace tarnwick;
using tarnwick::testing::fileContents;
namespace fs = std::filesystem;

namespace {

constexpr const char* kDigitKey = "3141592";
constexpr const char* kTextKey = "Key0fTheStore";

class LogOnFileTest : public ::testing::Test {
protected:
    void SetUp() override { folder = tarnwick::testing::makeTempFolder("logon"); }
    void TearDown() override { fs::remove_all(folder); }

    std::string path() const { return folder + "/ZelkLg.bin"; }
    static mode_t modeOf(const std::string& file) {
        // Zeroed first, so a missing file gives mode 0 and fails the comparison with 0600 instead
        // of reading garbage.
        struct stat info {};
        ::stat(file.c_str(), &info);
        return info.st_mode & 0777;
    }
    std::string save(const std::vector<std::string>& items) {
        return SaveItems(path(), "\r\n", kDigitKey, kTextKey, items);
    }
    // A caller that passes no errorText expects success, and an error then fails the test here.
    // The slots start as "stale" so that a slot emptied by the call differs from one it never
    // touched.
    std::vector<std::string> load(std::size_t slotCount, std::string* errorText = nullptr) {
        std::vector<std::string> items(slotCount, "stale");
        std::string result = LoadItems(path(), "\r\n", kDigitKey, kTextKey, items);
        if (errorText)
            *errorText = result;
        else
            EXPECT_EQ(result, "");
        return items;
    }

    std::string folder;
};

TEST_F(LogOnFileTest, SavedItemsComeBackExactlyAndScrambled) {
    const std::vector<std::string> items{"jörg", "", "Default", folder + "/Test Zelk.zelk"};
    ASSERT_EQ(save(items), "");
    EXPECT_EQ(modeOf(path()), 0600);
    EXPECT_EQ(load(4), items);
    // The items are joined first and scrambled as one text. The empty item shows as two separators
    // in a row, and none follows the last item.
    const std::string joined = "jörg\r\n\r\nDefault\r\n" + folder + "/Test Zelk.zelk";
    EXPECT_EQ(fileContents(path()), zelk::ScrambleText(joined, kDigitKey, kTextKey));
    EXPECT_NE(fileContents(path()), joined);
}

TEST_F(LogOnFileTest, SlotsAreFilledInOrderAndTheRestEmptied) {
    ASSERT_EQ(save({"user", "db"}), "");
    EXPECT_EQ(load(4), (std::vector<std::string>{"user", "db", "", ""}));
    // With fewer slots than saved items the surplus is dropped without an error.
    EXPECT_EQ(load(1), std::vector<std::string>{"user"});
    ASSERT_EQ(save({"user", ""}), "");  // ends in a separator
    EXPECT_EQ(load(3), (std::vector<std::string>{"user", "", ""}));
}

// A missing file counts as success: the call empties the stale slots and creates the file with
// owner-only access.
TEST_F(LogOnFileTest, AMissingFileGivesEmptySlotsAndIsMadeEmpty) {
    EXPECT_EQ(load(4), std::vector<std::string>(4));
    ASSERT_TRUE(fs::exists(path()));
    EXPECT_EQ(fs::file_size(path()), 0u);
    EXPECT_EQ(modeOf(path()), 0600);
}

TEST_F(LogOnFileTest, AFailedWriteKeepsTheOldFile) {
    ASSERT_EQ(save({"old user", "", "Default", "old.zelk"}), "");
    const std::string before = fileContents(path());

    // A file-size limit makes the write fail, whoever runs the test.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit of the copy is lowered; the hard limit stays, so the process may raise
    // the soft one again without privileges.
    rlimit small = saved;
    small.rlim_cur = 8;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write return an error instead.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // No check stands between setting and restoring the limit, because it holds for the whole
    // process, including any report gtest writes.
    const std::string errorText = save({"new user", "", "Default", "a much longer workspace file name.zelk"});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_NE(errorText.find("Cannot write " + path()), std::string::npos) << errorText;
    EXPECT_EQ(fileContents(path()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);  // no partial file
}

TEST_F(LogOnFileTest, AnUnreadableFileLeavesTheSlotsAsTheyWere) {
    // A directory in the file's place cannot be read as a file even by root, whom a missing read
    // permission would not stop.
    fs::create_directory(path());
    std::string errorText;
    EXPECT_EQ(load(2, &errorText), (std::vector<std::string>{"stale", "stale"}));
    EXPECT_NE(errorText, "");
}

TEST_F(LogOnFileTest, TheLogOnEntriesAreSavedWithoutThePassword) {
    const LogOnEntries entries{"admin", "Secret 1", "Default", folder + "/TestZelk.zelk"};
    ASSERT_EQ(SaveLogOnEntries(folder, entries), "");
    EXPECT_EQ(modeOf(path()), 0600);
    const zelk::ScrambleKeys keys = zelk::UserStoreScrambleKeys();
    // The password's slot is written as an empty text rather than left out, so the entries after
    // it keep their positions.
    EXPECT_EQ(zelk::UnscrambleText(fileContents(path()), keys.digitKey, keys.textKey),
              "admin\r\n\r\nDefault\r\n" + folder + "/TestZelk.zelk");

    // Loading also clears a password already typed: "typed" becomes empty.
    LogOnEntries loaded{"x", "typed", "y", "z"};
    ASSERT_EQ(LoadLogOnEntries(folder, loaded), "");
    EXPECT_EQ(loaded.userName, "admin");
    EXPECT_EQ(loaded.password, "");
    EXPECT_EQ(loaded.applicationDatabase, "Default");
    EXPECT_EQ(loaded.workspaceFile, folder + "/TestZelk.zelk");
}

// LoadItems empties the slots when there is no file; LoadLogOnEntries keeps the caller's texts in
// that case.
TEST_F(LogOnFileTest, WithNothingSavedTheEntriesKeepTheirStartTexts) {
    LogOnEntries entries{"", "", "Default", folder + "/TestZelk.zelk"};
    ASSERT_EQ(LoadLogOnEntries(folder, entries), "");  // no file yet: made empty
    EXPECT_EQ(entries.applicationDatabase, "Default");
    EXPECT_EQ(entries.workspaceFile, folder + "/TestZelk.zelk");
    ASSERT_EQ(LoadLogOnEntries(folder, entries), "");  // the empty file left behind
    EXPECT_EQ(entries.workspaceFile, folder + "/TestZelk.zelk");
}

}  // namespace
