/*
 * Checks the saving and loading of workspace files, which hold a header line and then the items,
 * parted by CR LF, either plain or scrambled as a whole. Saving draws lines from one FakeEngine
 * until it has no more, and loading hands them to another, so a round trip compares what went out
 * with what came back. Loading is not told whether a file is scrambled and has to find out from
 * the content. The later tests cover rejected files, file permissions and saves that fail part
 * way.
 */
#include "zelk/workspace_file.h"
#include "automation/engine_error.h"
#include "test_services.h"
#include "zelk/scramble_keys.h"
#include "zelk/text_scrambler.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Stands in for the engine object: gives out its lines and keeps what it is handed.
class FakeEngine : public zelk::WorkspaceLines {
public:
    explicit FakeEngine(std::vector<std::string> lines = {}) : lines_(std::move(lines)) {}
    // The end of the list is told by the result alone: an empty line is handed out with true, so a
    // caller that stops at an empty text would lose the lines after it.
    bool GetNextWorkspaceLine(std::string& line) override {
        if (next_ == lines_.size()) return false;
        line = lines_[next_++];
        return true;
    }
    void AddWorkspaceLine(const std::string& line) override { received.push_back(line); }
    std::vector<std::string> received;

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

class WorkspaceFile : public ::testing::Test {
protected:
    void SetUp() override { folder_ = tarnwick::testing::makeTempFolder("workspace"); }
    void TearDown() override { fs::remove_all(folder_); }
    std::string file(const std::string& name) const { return folder_ + "/" + name; }
    // Binary mode keeps CR LF and scrambled bytes as they are on disk. A file that cannot be
    // opened reads as an empty text.
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void write(const std::string& path, const std::string& bytes) {
        // The unnamed stream is closed at the end of the statement, so the bytes are in the file
        // when this returns.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string folder_;
};

TEST_F(WorkspaceFile, ItemsRoundTripPlainAndScrambled) {
    // The lists cover no lines at all, empty lines in front and in the middle, values that contain
    // the brackets and semicolons of the alias form, text beyond ASCII, and one very long line.
    const std::vector<std::vector<std::string>> lists{
        {},
        {"a", "", "b"},
        {"", "x"},
        {"DBALIAS(a;b):DSN((x));DATABASE(/data/*.txt;fixed);UID(u);PWD(p;)w)"},
        {"Grüße", "日本語", "naïve ) ( ;"},
        {std::string(70000, 'x')},
    };
    for (bool scramble : {false, true}) {
        for (const auto& lines : lists) {
            // The same path is used each time, so a save must replace all of the file before it:
            // the first scrambled list is empty and follows a line of 70000 characters.
            const std::string path = file("list.zelk");
            FakeEngine writer(lines);
            std::string errorText;
            ASSERT_TRUE(zelk::SaveAliasList(path, scramble, writer, errorText)) << errorText;
            // The header text is 22 characters long without its line break. It is scrambled with
            // the rest, so it can be read only in a plain file.
            EXPECT_EQ(contents(path).substr(0, 22) == "Workspace for Tarnwick", !scramble);
            FakeEngine reader;
            ASSERT_TRUE(zelk::LoadAliasList(path, reader));
            EXPECT_EQ(reader.received, lines) << (scramble ? "scrambled" : "plain") << " " << lines.size();
        }
    }
}

TEST_F(WorkspaceFile, EmptyListIsTheHeaderLineAlone) {
    const std::string path = file("empty.zelk");
    // A save that succeeds must clear an error text left from before.
    std::string error = "stale";
    ASSERT_TRUE(zelk::SaveItemsFile(path, "", false, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(contents(path), "Workspace for Tarnwick\r\n");
    // 22 characters of header and 2 of line break.
    EXPECT_EQ(contents(path).size(), 24u);
    FakeEngine reader;
    EXPECT_TRUE(zelk::LoadAliasList(path, reader));
    EXPECT_TRUE(reader.received.empty());
}

TEST_F(WorkspaceFile, FilesWrittenByHandLoad) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"Workspace for Tarnwick\r\nDBALIAS(lab):DSN();DATABASE(/data/lab.mdb);UID();PWD()\r\n"
         "DBALIAS(pg):DSN(tarnwick_pg);DATABASE();UID(tw);PWD(secret)",
         {"DBALIAS(lab):DSN();DATABASE(/data/lab.mdb);UID();PWD()",
          "DBALIAS(pg):DSN(tarnwick_pg);DATABASE();UID(tw);PWD(secret)"}},
        {"Workspace for Tarnwick\r\na\r\n\r\nb", {"a", "", "b"}},
        {"Workspace for Tarnwick\r\na\r\n", {"a"}},
        {"Workspace for Tarnwick", {}},
    };
    // A line break at the end opens no further line, so "a" with a break gives one item, while an
    // empty line between two others is kept. The header may also stand without any break when
    // nothing follows it.
    for (const auto& c : cases) {
        const std::string path = file("hand.zelk");
        write(path, c.bytes);
        FakeEngine reader;
        EXPECT_TRUE(zelk::LoadAliasList(path, reader)) << c.bytes;
        EXPECT_EQ(reader.received, c.lines) << c.bytes;
    }
}

TEST_F(WorkspaceFile, PlainAndScrambledFilesOfOneListLoadAlike) {
    const std::string body = "DBALIAS(a):DSN(x);DATABASE();UID(u);PWD(p)\r\nDBALIAS(b):DSN(y);DATABASE();UID();PWD()";
    std::string error, plain, scrambled;
    ASSERT_TRUE(zelk::SaveItemsFile(file("p.zelk"), body, false, error));
    ASSERT_TRUE(zelk::SaveItemsFile(file("s.zelk"), body, true, error));
    const auto keys = zelk::WorkspaceScrambleKeys();
    // Scrambling covers the header and the items in one run, so the keys are counted from the
    // first byte of the header, not from the first item.
    EXPECT_EQ(contents(file("s.zelk")),
              zelk::ScrambleText("Workspace for Tarnwick\r\n" + body, keys.digitKey, keys.textKey));
    ASSERT_TRUE(zelk::LoadItemsFile(file("p.zelk"), plain, error));
    ASSERT_TRUE(zelk::LoadItemsFile(file("s.zelk"), scrambled, error));
    EXPECT_EQ(plain, body);
    EXPECT_EQ(scrambled, body);
}

TEST_F(WorkspaceFile, FilesThatAreNotWorkspaceFilesGiveFalseAndNothing) {
    const auto keys = zelk::WorkspaceScrambleKeys();
    // The header must match in case and be followed by a line break or the end of the file: with
    // XY after it the file is refused. The scrambled text cut to 20 bytes cannot hold the 22 of
    // the header, and text made with other keys does not unscramble to it.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"empty", ""},
        {"truncated", "Workspace for Tarn"},
        {"other header", "workspace for Tarnwick\r\na"},
        {"garbled after header", "Workspace for TarnwickXY\r\na"},
        {"binary", std::string("\x00\xff\x10garbage", 10)},
        {"truncated scrambled",
         zelk::ScrambleText("Workspace for Tarnwick", keys.digitKey, keys.textKey).substr(0, 20)},
        {"scrambled with other keys", zelk::ScrambleText("Workspace for Tarnwick\r\na", "1234567", "abcdefghijklm")},
    };
    for (const auto& [name, bytes] : cases) {
        const std::string path = file("bad.zelk");
        write(path, bytes);
        FakeEngine reader;
        EXPECT_FALSE(zelk::LoadAliasList(path, reader)) << name;
        EXPECT_TRUE(reader.received.empty()) << name;
        // Starts with old text to show that a refused file empties it.
        std::string text = "stale", error;
        EXPECT_FALSE(zelk::LoadItemsFile(path, text, error)) << name;
        EXPECT_EQ(text, "") << name;
    }
    FakeEngine reader;
    EXPECT_FALSE(zelk::LoadAliasList(file("missing.zelk"), reader));
    // Trying to load a missing file must not create it.
    EXPECT_FALSE(fs::exists(file("missing.zelk")));
}

TEST_F(WorkspaceFile, SavedFileIsTheOwnersOnly) {
    const std::string path = file("mine.zelk");
    // The file exists beforehand and is readable by others, so the test shows that saving narrows
    // the permissions instead of keeping the old ones.
    write(path, "old");
    ::chmod(path.c_str(), 0644);
    std::string error;
    ASSERT_TRUE(zelk::SaveItemsFile(path, "DBALIAS(a):DSN();DATABASE();UID(u);PWD(secret)", false, error));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask leaves out the bits for the file type.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(WorkspaceFile, FailedSaveKeepsTheOldFile) {
    const std::string path = file("keep.zelk");
    std::string error;
    ASSERT_TRUE(zelk::SaveItemsFile(path, "old line", false, error));
    const std::string old = contents(path);

    // Let the file system refuse to write more than 64 bytes to any file.
    std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored because by default it ends the process when a write passes the limit;
    // ignored, the write fails with an error that the save can report.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. A process may raise that again up to the hard limit, which
    // the restoring call below needs.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is restored, since a test report written to a
    // file would be held to 64 bytes as well.
    bool saved_ok = zelk::SaveItemsFile(path, std::string(1000, 'n'), false, error);
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(saved_ok);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(contents(path), old);
    // The old file must be the only entry in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "a temporary file was left";

    EXPECT_FALSE(zelk::SaveItemsFile(file("no/such/folder.zelk"), "x", false, error));
    EXPECT_FALSE(error.empty());
}

// The engine's words for a save that fails, whichever step failed.
TEST_F(WorkspaceFile, FailedSaveTellsTheFileAndTheReason) {
    // A folder with something in it cannot be replaced by a file, so that save fails at its last
    // step, while the one into a missing folder fails as soon as it writes. Both messages end with
    // the system's text for the error.
    fs::create_directories(file("folder.zelk/inside"));
    const std::pair<std::string, std::string> cases[] = {
        {file("no/such/folder.zelk"), "Cannot write " + file("no/such/folder.zelk") + ": No such file or directory"},
        {file("folder.zelk"), "Cannot replace " + file("folder.zelk") + ": Is a directory"},
    };
    for (const auto& [path, message] : cases) {
        std::string error;
        EXPECT_FALSE(zelk::SaveItemsFile(path, "x", false, error));
        EXPECT_EQ(error, message);
    }
}

TEST_F(WorkspaceFile, UnreadableFileRaises) {
    std::string text, error;
    try {
        // A folder exists but cannot be read as a file, and this raises an error, unlike a missing
        // or foreign file, which only gives false.
        zelk::LoadItemsFile(folder_, text, error);
        ADD_FAILURE() << "a folder was read as a file";
    } catch (const automation::EngineError& e) {
        EXPECT_EQ(e.number(), 75);
        EXPECT_EQ(e.source(), "Zelk");
        EXPECT_NE(e.description().find(folder_), std::string::npos) << e.description();
    }
}

}  // namespace
