/*
 * Counts the program instances that share a temporary folder and lets the last one to leave empty
 * it. Most tests start instance_probe processes, because the count has to work between processes
 * and survive a killed one; the others use InstanceCount directly. An instance enters, may ask for
 * the others and leaves. Each command waits for its one-line answer, which keeps the steps of
 * several processes in a fixed order.
 */
#include "common/system/instance_count.h"

#include "test_services.h"

#include <QProcess>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

using namespace tarnwick;
namespace fs = std::filesystem;

namespace {

// How long an instance may take to start, answer or end: each wait returns on the event, so the
// bound only ends a test whose instance hangs, and a busy machine must not reach it.
constexpr int kWaitMs = 60000;

// A program instance in a process of its own (instance_probe).
class Instance {
public:
    explicit Instance(const std::string& folder) {
        // Error output goes straight to the test's own, so that standard output carries nothing
        // but the answers.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(INSTANCE_PROBE, {QString::fromStdString(folder)});
        if (!process_.waitForStarted(kWaitMs)) ADD_FAILURE() << "instance_probe does not start";
    }
    // Closing the input ends the probe's read loop, so it normally exits by itself and is killed
    // only after the wait runs out. The last wait collects a killed process before the QProcess is
    // destroyed.
    ~Instance() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kWaitMs)) process_.kill();
        process_.waitForFinished(kWaitMs);
    }

    // Send one command at a time, since one line is read for each. A timeout is returned as text,
    // so the comparison in the test fails and shows which command had no answer.
    std::string ask(const std::string& command) {
        process_.write((command + "\n").c_str());
        // Output can arrive in pieces, so the loop waits until a whole line is there.
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(kWaitMs)) return "no answer to " + command;
        return process_.readLine().trimmed().toStdString();
    }

    // Ends the process as a crash would: no leaving.
    void kill() {
        process_.kill();
        // Waiting makes sure that the process is gone before another instance asks for the count.
        process_.waitForFinished(kWaitMs);
    }

private:
    QProcess process_;
};

class InstanceCountTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name matters: a folder not named for the program would not be emptied.
        folder = tarnwick::testing::makeTempFolder("Tarnwick-instances");
        fillFolder();
    }
    void TearDown() override { fs::remove_all(folder); }

    // Files of the running instances, a subfolder with a file, and a link to a file outside.
    void fillFolder() {
        std::ofstream(folder + "/VUMO_1.XML") << "schema";
        std::ofstream(folder + "/BLOB1_1") << "blob";
        fs::create_directories(folder + "/sub");
        std::ofstream(folder + "/sub/kept.txt") << "kept";
        std::ofstream(outside()) << "outside";
        // Emptying must remove the link itself and not follow it to its target.
        fs::create_symlink(outside(), folder + "/link.txt");
    }
    std::string outside() const { return folder + "/sub/outside.txt"; }

    bool filesKept() const { return fs::exists(folder + "/VUMO_1.XML") && fs::exists(folder + "/BLOB1_1"); }
    // Emptied: no file left, subfolders and the link's target untouched.
    void expectEmptied() const {
        EXPECT_FALSE(fs::exists(folder + "/VUMO_1.XML"));
        EXPECT_FALSE(fs::exists(folder + "/BLOB1_1"));
        // is_symlink looks at the link, while exists would look at the file it points to.
        EXPECT_FALSE(fs::is_symlink(folder + "/link.txt"));
        EXPECT_TRUE(fs::exists(folder + "/sub/kept.txt"));
        EXPECT_TRUE(fs::exists(outside()));
    }

    std::string folder;
};

TEST_F(InstanceCountTest, TheFirstOfTwoToEndKeepsTheFilesTheSecondEmptiesTheFolder) {
    // A started process does not count yet; it counts from "enter" on.
    Instance first(folder), second(folder);
    EXPECT_EQ(first.ask("others"), "0");  // start-up asks before it enters
    EXPECT_EQ(first.ask("enter"), "entered");
    EXPECT_EQ(second.ask("others"), "1");
    EXPECT_EQ(second.ask("enter"), "entered");
    EXPECT_EQ(first.ask("others"), "1");

    EXPECT_EQ(first.ask("leave"), "left");
    EXPECT_TRUE(filesKept());
    EXPECT_EQ(second.ask("others"), "0");
    EXPECT_EQ(second.ask("leave"), "left");
    expectEmptied();
}

TEST_F(InstanceCountTest, AKilledInstanceDoesNotHoldUpTheLastOne) {
    Instance survivor(folder);
    {
        Instance crashed(folder);
        ASSERT_EQ(crashed.ask("enter"), "entered");
        ASSERT_EQ(survivor.ask("enter"), "entered");
        EXPECT_EQ(survivor.ask("others"), "1");
        crashed.kill();
    }
    // The killed process sent no "leave", so the count must notice by itself that it is gone.
    EXPECT_EQ(survivor.ask("others"), "0");
    EXPECT_EQ(survivor.ask("leave"), "left");
    expectEmptied();
    // Only the gate is left of the instance files: the crashed instance's lock file went too.
    std::vector<std::string> left;
    // The iterator does not descend into sub, so only entries directly in the folder are listed.
    for (const auto& entry : fs::directory_iterator(folder))
        if (!entry.is_directory()) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{".instance-gate"});
}

TEST_F(InstanceCountTest, TwelveInstancesAllCount) {
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < 12; ++i) {
        instances.push_back(std::make_unique<Instance>(folder));
        ASSERT_EQ(instances.back()->ask("enter"), "entered");
    }
    // An instance leaves itself out: 12 registered give 11 others.
    EXPECT_EQ(instances.front()->ask("others"), "11");
    // Eleven leave one by one and the files must survive each time; only the twelfth may empty the
    // folder.
    for (int i = 0; i < 11; ++i) {
        ASSERT_EQ(instances[i]->ask("leave"), "left");
        ASSERT_TRUE(filesKept()) << "after " << i + 1 << " left";
    }
    EXPECT_EQ(instances.back()->ask("others"), "0");
    EXPECT_EQ(instances.back()->ask("leave"), "left");
    expectEmptied();
}

TEST_F(InstanceCountTest, NoRegistrationNoDeletion) {
    InstanceCount neverEntered;
    // No other instance is registered here, yet leaving without having entered must delete
    // nothing.
    neverEntered.LeaveInstance(folder);  // start-up failed before the count was taken
    EXPECT_TRUE(filesKept());

    InstanceCount withoutFolder;
    withoutFolder.EnterInstance("");
    EXPECT_FALSE(withoutFolder.holdsInstanceUnit());
    withoutFolder.LeaveInstance("");
    InstanceCount::ClearProgramTempDir("");
    EXPECT_EQ(withoutFolder.OtherInstances(""), 0);
    EXPECT_TRUE(filesKept());

    InstanceCount twice;
    twice.EnterInstance(folder);
    twice.EnterInstance(folder);  // the one registration serves
    EXPECT_TRUE(twice.holdsInstanceUnit());
    InstanceCount other;
    // Registrations belong to objects, not processes: a second object in this process counts the
    // first as another instance.
    EXPECT_EQ(other.OtherInstances(folder), 1);
    // One leave is enough after two enters.
    twice.LeaveInstance(folder);
    EXPECT_FALSE(twice.holdsInstanceUnit());
    expectEmptied();
}

TEST(ClearProgramTempDirTest, OnlyAFolderNamedForTheProgramIsEmptied) {
    const std::string folder = tarnwick::testing::makeTempFolder("other-program");
    std::ofstream(folder + "/keep.txt") << "x";
    InstanceCount last;
    last.EnterInstance(folder);
    // The instance is registered and is the last, so only the folder's name can keep the file from
    // being deleted.
    ASSERT_TRUE(last.holdsInstanceUnit());
    last.LeaveInstance(folder);
    EXPECT_TRUE(fs::exists(folder + "/keep.txt"));
    fs::remove_all(folder);
}

TEST(ClearProgramTempDirTest, ATemporaryFolderThatIsALinkIsNotUsed) {
    const std::string folder = tarnwick::testing::makeTempFolder("link-holder");
    // The target has a fitting name as well, so the refusal below is due to the link and not to
    // the name.
    const std::string elsewhere = tarnwick::testing::makeTempFolder("Tarnwick-elsewhere");
    std::ofstream(elsewhere + "/keep.txt") << "x";
    fs::create_directory_symlink(elsewhere, folder + "/Tarnwick");
    InstanceCount instance;
    instance.EnterInstance(folder + "/Tarnwick");
    EXPECT_FALSE(instance.holdsInstanceUnit());
    InstanceCount::ClearProgramTempDir(folder + "/Tarnwick");
    EXPECT_TRUE(fs::exists(elsewhere + "/keep.txt"));
    // keep.txt is the single entry, so entering through the link left no instance file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
    fs::remove_all(folder);
    fs::remove_all(elsewhere);
}

}  // namespace
