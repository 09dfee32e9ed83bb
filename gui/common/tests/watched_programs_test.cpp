// Programs started for the user and watched until they end: how each end is told (also where
// the kernel gives no process descriptors), a program that cannot start, and a watcher that goes
// while its program runs, which lets the program run on and calls nothing when it ends later.

#include "common/system/watched_programs.h"

#include "common/testing/recording_program.h"
#include "test_services.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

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

    // Each case's program ends in its own way, and its end is told once, as that way.
    void expectEachEndToldOnce() {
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

    std::string folder;
};

// The calling thread's pidfd_open answers ENOSYS from now on, as on a kernel older than the
// call: a filter of the kernel's own, which this process cannot take off again.
void refuseProcessDescriptors() {
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(rules)), rules};
    ASSERT_EQ(::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0), 0) << std::strerror(errno);
    ASSERT_EQ(::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program), 0) << std::strerror(errno);
    ASSERT_EQ(::syscall(SYS_pidfd_open, ::getpid(), 0), -1);
    ASSERT_EQ(errno, ENOSYS);
}

TEST_F(WatchedProgramsTest, TheEndOfEachProgramIsToldOnce) { expectEachEndToldOnce(); }

// Without process descriptors the watcher looks at its programs on a timer, and each end is
// still told (a terminal's end removes the script that holds its password). The refusal lasts
// for the rest of a process: the test runs in a process of its own.
TEST_F(WatchedProgramsTest, WithoutProcessDescriptorsEachEndIsStillToldOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            refuseProcessDescriptors();
            if (!HasFailure()) expectEachEndToldOnce();
            std::fflush(nullptr);
            // the statement must not return; ending at once leaves the test program's
            // application object and statics to the process's end
            ::_exit(HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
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
