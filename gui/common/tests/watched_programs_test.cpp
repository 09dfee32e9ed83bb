// Programs started for the user and watched until they end: how each end is told, a program
// that cannot start, and a watcher that goes while its program runs, which lets the program run
// on and calls nothing when it ends later.

#include "common/system/watched_programs.h"

#include "common/testing/recording_program.h"
#include "test_services.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarnwick;

namespace {

class WatchedProgramsTest : public ::testing::Test {
protected:
    void SetUp() override { folder = tarnwick::testing::makeTempFolder("watched"); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // An executable shell script of the test's own.
    std::string script(const std::string& name, const std::string& body) const {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    std::string folder;
};

TEST_F(WatchedProgramsTest, TheEndOfEachProgramIsToldOnce) {
    const struct {
        const char* what;
        std::string body;
        bool ranWell;
    } cases[] = {
        {"ends well", "exit 0", true},
        {"ends with a failure", "exit 3", false},
        {"is killed", "kill -9 $$", false},
        {"finds nothing to read", "if read line; then exit 4; fi", true},
        {"writes where nothing waits", "yes | head -c 1000000", true},
    };
    WatchedPrograms programs;
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> told;
        ASSERT_TRUE(programs.start(script("case" + std::to_string(++number), c.body), {"an argument"},
                                   [&told](bool ranWell) { told.push_back(ranWell); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(told, std::vector<bool>{c.ranWell});
    }
}

TEST_F(WatchedProgramsTest, AProgramThatCannotStartIsToldByTheResultAlone) {
    const std::string notExecutable = folder + "/plain.txt";
    std::ofstream(notExecutable) << "exit 0\n";
    WatchedPrograms programs;
    bool told = false;
    for (const std::string& program :
         {folder + "/missing", notExecutable, std::string("no-such-program-on-path"), std::string()}) {
        SCOPED_TRACE(program);
        EXPECT_FALSE(programs.start(program, {}, [&told](bool) { told = true; }));
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(told);
}

// What follows a program's end may let the watcher go, as a window that closes on it does.
TEST_F(WatchedProgramsTest, WhatFollowsAnEndMayLetTheWatcherGo) {
    auto programs = std::make_unique<WatchedPrograms>();
    bool told = false;
    ASSERT_TRUE(programs->start(script("quick", "exit 0"), {}, [&](bool) {
        programs.reset();
        told = true;
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return told; }, 10000));
    EXPECT_EQ(programs, nullptr);
}

// The program quits while the user's editor is open: the editor runs on, and its later end
// calls nothing.
TEST_F(WatchedProgramsTest, AWatcherThatGoesLetsItsProgramRunOn) {
    auto programs = std::make_unique<WatchedPrograms>();
    bool told = false;
    {
        const tarnwick::testing::RecordingProgram editor("editor",
                                                         tarnwick::testing::RecordingProgram::Ending::WhenKilled);
        ASSERT_TRUE(programs->start(editor.path(), {"notes.log"}, [&told](bool) { told = true; }));
        ASSERT_EQ(editor.waitForArguments(), QStringList{"notes.log"});
        programs.reset();
        QCoreApplication::processEvents();
        EXPECT_TRUE(editor.running());
    }  // the editor is killed
    QTest::qWait(50);
    EXPECT_FALSE(told);
}

}  // namespace
