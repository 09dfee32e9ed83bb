// The shared writer that puts a file in place whole: the mode of the file it replaces stays,
// a failure at any step reaches the caller's raiser with its errno and leaves neither a
// partial file nor a staging folder behind.

#include "automation/file_replacement.h"

#include "automation/runtime_errors.h"
#include "raised_error.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own, plus helpers that look at the result through the
// file system and not through the writer.
class FileReplacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart; the removal that
        // follows clears what an earlier run with the same id may have left.
        folder_ = fs::temp_directory_path() / ("file_replacement_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    // Lists one level only, including names that begin with a dot, so a staging folder left behind
    // would show up.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
        return names;
    }
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next step.
    static void put(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    static mode_t modeOf(const std::string& file) {
        struct stat info {};
        ::stat(file.c_str(), &info);
        // Keeps the permission bits and the set-id and sticky bits, and drops the file type that
        // st_mode also holds.
        return info.st_mode & 07777;
    }

    fs::path folder_;
};

// A file-size limit makes a write fail, whoever runs the test.
class FileSizeLimit {
public:
    // By default SIGXFSZ ends the process. Ignoring it makes the oversized write fail with EFBIG
    // instead, so it has to be ignored before the limit is set.
    explicit FileSizeLimit(rlim_t bytes) : previous_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        // Only the soft limit goes down. The hard limit stays, so the destructor can raise the
        // soft one again without special rights.
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // Undoes the constructor in reverse: the signal gets its old handling back only once the small
    // limit is gone.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    // A copy would restore the limit and the signal handler a second time, perhaps while another
    // limit is in force.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int);
};

// Goes through the whole life of a writer: construct, write, replace. A failure in any of these
// reaches the given raiser.
void replaceWith(const std::string& path, const std::string& text, mode_t permissions = 0666,
                 automation::FileWriteRaiser raise = &automation::raiseFileWriteError) {
    automation::FileReplacement file(path, permissions, raise);
    file.write(text);
    file.replaceExisting();
}

TEST_F(FileReplacementTest, AReplacedFileKeepsItsModeUnlessThatWouldWidenIt) {
    // The result isn't a plain mask: 0755 with 0666 stays 0755, and 0700 with 0600 keeps the
    // owner's execute bit. Only 0644 with 0600 loses bits, those of group and others.
    const struct {
        mode_t existing, permissions, expected;
    } cases[] = {
        {0640, 0666, 0640}, {0664, 0666, 0664}, {0755, 0666, 0755},
        {0400, 0666, 0400}, {0644, 0600, 0600},  // a file that must stay its owner's
        {0700, 0600, 0700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.existing) + " " + std::to_string(c.permissions));
        const std::string kept = path("kept.txt");
        // The 0400 case leaves a read-only file, which an ordinary user couldn't open for writing
        // in the next turn.
        fs::remove(kept);
        // Longer than the new text, so that writing over the old file in place would leave a
        // visible tail.
        put(kept, "old text that is longer");
        ::chmod(kept.c_str(), c.existing);
        replaceWith(kept, "new", c.permissions);
        EXPECT_EQ(contents(kept), "new");
        EXPECT_EQ(modeOf(kept), c.expected);
    }

    const std::string fresh = path("fresh.txt");
    replaceWith(fresh, "x", 0600);
    EXPECT_EQ(modeOf(fresh), 0600u);

    {
        // placeNew gives false when the name is taken and leaves that file alone. The block ends
        // the writer's life before the folder is listed below.
        automation::FileReplacement taken(fresh);
        taken.write("other");
        EXPECT_FALSE(taken.placeNew());
    }
    EXPECT_EQ(contents(fresh), "x");
    EXPECT_EQ(entries(), (std::set<std::string>{"kept.txt", "fresh.txt"}));
}

// The failure each step reports, what the caller's raiser receives, and the folder after it:
// the old file as it was and nothing else.
TEST_F(FileReplacementTest, EveryFailureReachesTheRaiserAndLeavesNothingBehind) {
    // Static, so that the lambda can use it without a capture and still convert to a plain raiser.
    static automation::FileWriteFailure received;
    const automation::FileWriteRaiser recording = [](const automation::FileWriteFailure& failure) {
        received = failure;
        // A type other than EngineError, which shows that the caller's own exception comes through
        // and not the default one.
        throw std::runtime_error("raised by the caller");
    };
    struct Case {
        const char* what;
        std::string path;
        std::function<void(const std::string&)> write;
        automation::FileWriteStep step;
        int error;
    };
    const std::string old = path("old.txt");
    const std::string folderInTheWay = path("folder");
    const std::vector<Case> cases = {
        {"missing folder", path("missing/new.txt"), [&](const std::string& p) { replaceWith(p, "x", 0666, recording); },
         automation::FileWriteStep::Staging, ENOENT},
        {"a file for a folder", path("old.txt/new.txt"),
         [&](const std::string& p) { replaceWith(p, "x", 0666, recording); }, automation::FileWriteStep::Staging,
         ENOTDIR},
        {"no file name", path("") + "/", [&](const std::string& p) { replaceWith(p, "x", 0666, recording); },
         automation::FileWriteStep::Staging, EISDIR},
        {"a folder with files in the way", folderInTheWay,
         [&](const std::string& p) { replaceWith(p, "x", 0666, recording); }, automation::FileWriteStep::Replacing,
         EISDIR},
        {"the size limit", old,
         [&](const std::string& p) {
             // The limit holds for the whole process. It is a local of the lambda, so the
             // exception that leaves replaceWith also lifts it before the checks run.
             const FileSizeLimit limit(8);
             replaceWith(p, "a text longer than the limit", 0666, recording);
         },
         automation::FileWriteStep::Writing, EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case; the case with a file in place of a folder also needs old.txt
        // to be a file to get ENOTDIR.
        put(old, "old");
        // The inner folder makes the target non-empty, so it can't be replaced by a file.
        fs::create_directories(folderInTheWay + "/inside");
        const std::set<std::string> before = entries();
        // Cleared so that a failure recorded by the previous case can't satisfy the checks.
        received = {};
        EXPECT_THROW(c.write(c.path), std::runtime_error);
        // The raiser gets the path the caller asked for, not the one in the staging folder.
        EXPECT_EQ(received.path, c.path);
        EXPECT_EQ(received.step, c.step);
        EXPECT_EQ(received.error, c.error);
        EXPECT_EQ(entries(), before);
        EXPECT_EQ(contents(old), "old");
    }
}

TEST_F(FileReplacementTest, AWriterThatGoesWithoutPlacingLeavesTheOldFile) {
    const std::string old = path("old.txt");
    put(old, "old");
    {
        automation::FileReplacement file(old);
        // The text goes to the staged copy; the block then ends without a placing call, and the
        // destructor discards that copy.
        file.write("half of the new text");
    }
    EXPECT_EQ(contents(old), "old");
    EXPECT_EQ(entries(), (std::set<std::string>{"old.txt"}));
}

// Without a raiser of its own the caller gets VB's run-time file errors, and a raiser that
// returns does not let the failure pass.
TEST_F(FileReplacementTest, VbsFileErrorsUnlessTheCallerRaisesItsOwn) {
    EXPECT_EQ(raisedErrorNumber([&] { replaceWith(path("missing/new.txt"), "x"); }),
              automation::vb_error::kPathNotFound);
    fs::create_directories(path("folder/inside"));
    EXPECT_EQ(raisedErrorNumber([&] { replaceWith(path("folder"), "x"); }), automation::vb_error::kPathFileAccessError);
    // This raiser breaks the expectation that it throws. The writer must then raise the default
    // error itself, or the caller would go on as if the file were written.
    const automation::FileWriteRaiser returning = [](const automation::FileWriteFailure&) {};
    EXPECT_EQ(raisedErrorNumber([&] { replaceWith(path("missing/new.txt"), "x", 0666, returning); }),
              automation::vb_error::kPathNotFound);
}

}  // namespace
