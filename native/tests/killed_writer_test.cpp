// A process killed with SIGKILL while it writes the log and a text file leaves every line it
// had written in both: each line reaches the file as it is written, whole.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "file_test_support.h"

extern char** environ;

namespace {

using vumo::testing::freshFolder;
using vumo::testing::readWholeFile;

// The number of lines "line 1" to "line n" that text consists of, each ended by CR LF; -1 when
// it holds anything else (a line cut short, a line out of order).
long wholeNumberedLines(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    long count = 0;
    while (std::getline(lines, line)) {
        if (line != "line " + std::to_string(count + 1) + "\r") return -1;
        ++count;
    }
    return text.empty() || text.back() == '\n' ? count : -1;
}

TEST(KilledWriter, EveryLineWrittenBeforeTheKillIsInTheFiles) {
    const std::string folder = freshFolder();
    const std::string log = folder + "/task.log", text = folder + "/lines.txt";
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const std::string program = LOG_WRITER_CHILD;
    char* arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(log.c_str()),
                         const_cast<char*>(text.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);

    // the child is killed in the middle of its writing, after it reported 2,000 lines
    FILE* reported = ::fdopen(output[0], "r");
    ASSERT_NE(reported, nullptr);
    long written = 0;
    while (written < 2000 && std::fscanf(reported, "%ld", &written) == 1) {
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::fclose(reported);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended before the kill";
    ASSERT_GE(written, 2000);

    for (const std::string& file : {log, text}) {
        const long lines = wholeNumberedLines(readWholeFile(file));
        EXPECT_GE(lines, written) << file;
    }
}

}  // namespace
