// Staging folders that killed writers leave: recorded while they exist, swept at a later
// start when their owner no longer runs, never when it runs or when the folder is not one of
// the writer's own.

#include "automation/staging_records.h"
#include "automation/file_replacement.h"
#include "automation/process_owner.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
using automation::ProcessOwner;

// A process that ran and ended: its id and start, now of no process.
ProcessOwner endedProcess() {
    // The child only waits, so its start time can be read while it lives. It is then killed and
    // also waited for, because an unreaped child still holds its process id.
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    // Host and boot are copied from this process, so id and start time alone decide that the owner
    // has ended.
    ProcessOwner owner = ProcessOwner::current();
    owner.pid = child;
    // Waits up to about a second, in steps of a millisecond, for the child's start time to become
    // readable.
    for (int tries = 0; tries < 1000 && !automation::processStartTicks(child); ++tries) ::usleep(1000);
    owner.startTicks = automation::processStartTicks(child).value_or(0);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return owner;
}

TEST(ProcessOwner, TextReadsBackAndBadLinesAreNone) {
    const ProcessOwner& self = ProcessOwner::current();
    EXPECT_EQ(self.pid, ::getpid());
    EXPECT_GT(self.startTicks, 0u);
    EXPECT_EQ(ProcessOwner::parse(self.text()), self);
    // A line needs exactly four fields: a positive process id, a numeric start time, the boot and
    // the host. Each bad line breaks one of these.
    for (const char* bad : {"", "12 34 boot", "x 34 boot host", "12 y boot host", "0 34 boot host",
                            "12 34 boot host extra", "-5 34 boot host"})
        EXPECT_FALSE(ProcessOwner::parse(bad)) << bad;
}

TEST(ProcessOwner, OnlyAnOwnerThatSurelyEndedIsNotRunning) {
    const ProcessOwner self = ProcessOwner::current();
    const ProcessOwner ended = endedProcess();
    ProcessOwner reused = self;  // this process's id, another start: the id was reused
    reused.startTicks += 1;
    // Id and start time match this process, so only the boot can tell that the owner is gone.
    ProcessOwner earlierBoot = self;
    earlierBoot.boot = "another-boot";
    // Built from the ended process, yet expected to count as running: the process table here says
    // nothing about another host, and a wrong "ended" would let a live writer's folder be removed.
    ProcessOwner otherHost = ended;
    otherHost.host = "elsewhere";
    const struct {
        const char* what;
        ProcessOwner owner;
        bool running;
    } cases[] = {
        {"this process", self, true},
        {"an ended process", ended, false},
        {"a reused id", reused, false},
        {"an earlier boot", earlierBoot, false},
        {"another host (cannot be asked)", otherHost, true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.owner.isRunning(), c.running) << c.what;
}

// Each test gets a base folder with "files" for targets and "records" for the records. The records
// folder is a process-wide setting that writers pick up when they are made, so it must be set
// before a FileReplacement is.
class StagingRecords : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("staging_records_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_ / "files");
        records_ = (base_ / "records").string();
        automation::keepStagingRecordsIn(records_);
    }
    void TearDown() override {
        // The setting outlives the fixture, so it is changed before the folder it names is
        // removed.
        automation::keepStagingRecordsIn("");
        fs::remove_all(base_);
    }

    std::string files(const std::string& name) const { return (base_ / "files" / name).string(); }
    // Throws if the records folder doesn't exist, so it also relies on the setup having made it.
    int recordCount() const {
        return static_cast<int>(std::distance(fs::directory_iterator(records_), fs::directory_iterator()));
    }
    // A record as a writer of that owner leaves it.
    void record(const ProcessOwner& owner, const std::string& stagingFolder, const std::string& name) const {
        // Two lines: the owner's text, then the path of the staging folder. The sweep judges the
        // first and removes the second.
        std::ofstream(records_ + "/" + name) << owner.text() << "\n" << stagingFolder << "\n";
    }
    // A staging folder holding a copy of the file, as a killed save leaves it.
    std::string leftover(const std::string& folderName, const std::string& inside) const {
        const std::string folder = files(folderName);
        // Makes the parents too, so the name may hold a path such as
        // "mdb/.Lab.mdb.partial-Ab12Cd".
        fs::create_directories(folder);
        std::ofstream(folder + "/" + inside) << "a copy of the file";
        return folder;
    }

    fs::path base_;
    std::string records_;
};

TEST_F(StagingRecords, AWriterRecordsItsFolderWhileItExists) {
    {
        automation::FileReplacement file(files("w.zelk"));
        file.write("text");
        // An assertion, because the next line takes the first entry of the folder and needs one to
        // be there.
        ASSERT_EQ(recordCount(), 1);
        std::ifstream in(records_ + "/" + fs::directory_iterator(records_)->path().filename().string());
        std::string owner, folder;
        std::getline(in, owner);
        std::getline(in, folder);
        EXPECT_EQ(ProcessOwner::parse(owner), ProcessOwner::current());
        // The record names the folder that holds the staged file, not the file itself.
        EXPECT_EQ(folder, fs::path(file.stagedPath()).parent_path().string());
        file.replaceExisting();
    }
    EXPECT_EQ(recordCount(), 0);
    EXPECT_EQ(automation::sweepLeftoverStagingFolders(records_), 0);
}

// The save is killed mid-way in a process of its own; the next start removes what it left.
TEST_F(StagingRecords, AKilledSavesFolderIsSweptAtTheNextStart) {
    // The child inherits the records setting and the paths made by SetUp. SIGKILL runs no
    // destructors, so both its staging folder and its record stay.
    const pid_t child = ::fork();
    if (child == 0) {
        automation::FileReplacement file(files("w.zelk"));
        file.write("half a workspace");
        ::raise(SIGKILL);
    }
    int status = 0;
    // Reaps the child, so that its process id is free before the sweep asks whether the owner
    // runs.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(recordCount(), 1);
    int leftovers = 0;
    for (const auto& entry : fs::directory_iterator(base_ / "files"))
        leftovers += entry.path().filename().string().starts_with(".w.zelk.partial-");
    ASSERT_EQ(leftovers, 1);

    // Works only if the record names the child: with the parent as owner it would count as running
    // and the folder would stay.
    EXPECT_EQ(automation::sweepLeftoverStagingFolders(records_), 1);
    EXPECT_TRUE(fs::is_empty(base_ / "files"));
    EXPECT_EQ(recordCount(), 0);
}

TEST_F(StagingRecords, OnlyTheWritersOwnFoldersOfEndedOwnersGo) {
    const ProcessOwner ended = endedProcess();
    const ProcessOwner running = ProcessOwner::current();
    fs::create_directories(base_ / "elsewhere");
    // The link has a well-formed name, and its target will hold a file called "link", the name
    // such a folder may contain. Being a link is thus the only thing that keeps it from being
    // swept.
    fs::create_symlink(base_ / "elsewhere", files(".link.partial-AbC123"));
    const struct {
        const char* what;
        ProcessOwner owner;
        std::string folderName;
        std::string inside;
        // A folder goes only if its owner ended, its name is a dot, the file name, ".partial-" and
        // six characters, and it holds that file or its "-journal". Each unswept row breaks one
        // condition; "Zelk.mdb-journal" in ".Zelk.mdb.partial-Q1w2e3" meets them.
        bool swept;
    } cases[] = {
        {"an ended owner's folder", ended, ".a.zelk.partial-Xy12Zq", "a.zelk", true},
        {"with SQLite's journal", ended, ".Zelk.mdb.partial-Q1w2e3", "Zelk.mdb-journal", true},
        {"a running owner's folder", running, ".b.zelk.partial-Xy12Zq", "b.zelk", false},
        {"another file inside", ended, ".c.zelk.partial-Xy12Zq", "notes.txt", false},
        {"not of the writer's form", ended, "d.zelk.partial-Xy12Zq", "d.zelk", false},
        {"a short suffix", ended, ".e.zelk.partial-Xy12", "e.zelk", false},
        {"no mark", ended, ".f.zelk-Xy12Zq", "f.zelk", false},
    };
    int n = 0;
    for (const auto& c : cases) record(c.owner, leftover(c.folderName, c.inside), "case-" + std::to_string(++n));
    record(ended, files(".link.partial-AbC123"), "link");
    std::ofstream(base_ / "elsewhere" / "link") << "kept";

    EXPECT_EQ(automation::sweepLeftoverStagingFolders(records_), 2);
    // Counts again from the start, so that each case meets the record name it was given above.
    n = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(!fs::exists(files(c.folderName)), c.swept) << c.what;
        // The record goes together with its folder; where the folder is kept, the record is kept
        // too.
        EXPECT_EQ(!fs::exists(records_ + "/case-" + std::to_string(++n)), c.swept) << c.what;
    }
    EXPECT_TRUE(fs::exists(base_ / "elsewhere" / "link")) << "a link is never followed";
}

TEST_F(StagingRecords, ARecordOfAFolderAlreadyGoneGoesAndBadRecordsStay) {
    record(endedProcess(), files(".gone.partial-Xy12Zq"), "gone");
    std::ofstream(records_ + "/bad") << "not a record\n";
    // The sweep counts folders it removed, so dropping the record of a folder already gone adds
    // nothing.
    EXPECT_EQ(automation::sweepLeftoverStagingFolders(records_), 0);
    EXPECT_FALSE(fs::exists(records_ + "/gone"));
    // Its text names no owner, so nothing shows that the writer has ended.
    EXPECT_TRUE(fs::exists(records_ + "/bad"));
}

// Folders of writers killed before their folders were recorded: found in the program folder
// and below it, and removed once nothing changed them for a day.
TEST_F(StagingRecords, UnrecordedFoldersUntouchedForADayGoFromThePlace) {
    // Thirty-six hours, well past the one-day threshold, so the outcome doesn't hang on clock
    // detail.
    const auto dayAndAHalfAgo = fs::file_time_type::clock::now() - std::chrono::hours(36);
    const struct {
        const char* what;
        std::string folder;
        std::string inside;
        bool aged;
        bool recorded;
        // Both kinds of leftover go, directly in the place or one level down, but not three levels
        // down. The recorded row is old enough as well and stays only because a record names it.
        bool swept;
    } cases[] = {
        {"a workspace's", ".w.zelk.partial-Ab12Cd", "w.zelk", true, false, true},
        {"a database's, below the place", "mdb/.Lab.mdb.partial-Ab12Cd", "Lab.mdb-journal", true, false, true},
        {"one changed today", ".new.zelk.partial-Ab12Cd", "new.zelk", false, false, false},
        {"a recorded one (its owner runs)", ".rec.zelk.partial-Ab12Cd", "rec.zelk", true, true, false},
        {"another file inside", ".odd.zelk.partial-Ab12Cd", "notes.txt", true, false, false},
        {"too deep below the place", "a/b/c/.deep.zelk.partial-Ab12Cd", "deep.zelk", true, false, false},
        {"not of the writer's form", "plain.zelk.partial-Ab12Cd", "plain.zelk", true, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string folder = leftover(c.folder, c.inside);
        // Written with the absolute path, so the sweep can match it to the folder it finds.
        if (c.recorded) record(ProcessOwner::current(), fs::absolute(folder).string(), "case-" + std::to_string(++n));
        // Set after the file was put inside, since adding an entry renews the folder's change
        // time.
        if (c.aged) fs::last_write_time(folder, dayAndAHalfAgo);
    }
    EXPECT_EQ(automation::sweepUnrecordedStagingFolders((base_ / "files").string(), records_), 2);
    for (const auto& c : cases) EXPECT_EQ(!fs::exists(files(c.folder)), c.swept) << c.what;
}

TEST_F(StagingRecords, WithoutARecordsFolderNothingIsRecorded) {
    // Takes the place of the folder named in SetUp, and comes before the writer is made. The old
    // folder still exists, so recordCount can look into it.
    automation::keepStagingRecordsIn("");
    automation::FileReplacement file(files("w.zelk"));
    EXPECT_EQ(recordCount(), 0);
}

}  // namespace
