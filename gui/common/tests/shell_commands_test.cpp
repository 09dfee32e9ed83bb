/*
 * Follows a file from its extension to a started program: looking up the open command, putting the
 * file into it, finding the associated program, splitting the line into words and running it.
 * Look-ups run inside a PrivateDesktop, created first in the tests that need it. Filling and
 * splitting must agree, since a path quoted by the one has to come out of the other as a single
 * word. The last test runs a real script and reads its arguments back through a FIFO.
 */
#include "common/system/shell_commands.h"

#include "private_desktop.h"
#include "test_services.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace tarnwick;
using tarnwick::testing::PrivateDesktop;

namespace {

// Gives the full path, or an empty string when the search path holds no such program.
std::string xdgOpen() { return QStandardPaths::findExecutable("xdg-open").toStdString(); }

void touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(GetOpenCommandTest, TheExtensionWithOrWithoutItsPointGivesTheSameCommand) {
    PrivateDesktop desktop;
    const std::string file = desktop.folder() + "/my notes.txt";
    // The file name contains a blank, so it has to stand in quotes to remain one argument.
    const std::string expected = xdgOpen() + " \"" + file + "\"";
    EXPECT_EQ(GetOpenCommand("txt", file), expected);
    EXPECT_EQ(GetOpenCommand(".txt", file), expected);
    EXPECT_EQ(GetOpenCommand("  txt ", file), expected);
    EXPECT_EQ(GetOpenCommand("zzz", file), "");              // no file type
    EXPECT_EQ(GetOpenCommand("tar", file), "");              // a file type without an application
    EXPECT_EQ(GetOpenCommand("txt", "say \"hi\".txt"), "");  // no command line could carry it
}

// One placeholder is filled. A quoted "%1" is preferred even when another stands before it: in
// viewer %L "%1" the %L stays as it is. Otherwise a bare %1 or %L is replaced and quotes are
// added, and a command without a placeholder gets the file appended.
TEST(GetOpenCommandTest, TheFileTakesThePlaceOfThePlaceholder) {
    struct Case {
        const char* command;
        const char* filled;
    };
    // the path is one word of the command line, however the command writes its placeholder
    for (const Case& c :
         {Case{"viewer \"%1\" %1", "viewer \"/t/a b\" %1"}, Case{"viewer %L -x", "viewer \"/t/a b\" -x"},
          Case{"viewer %L \"%1\"", "viewer %L \"/t/a b\""}, Case{"viewer -x", "viewer -x \"/t/a b\""},
          Case{"viewer %1", "viewer \"/t/a b\""},
          Case{"\"/opt/my viewer/run\" -o %1", "\"/opt/my viewer/run\" -o \"/t/a b\""}}) {
        SCOPED_TRACE(c.command);
        const std::string filled = FillOpenCommand(c.command, "/t/a b");
        EXPECT_EQ(filled, c.filled);
        // Splitting the filled command again shows that "/t/a b" survives as one word despite its
        // blank.
        const std::vector<std::string> words = SplitCommandLine(filled);
        EXPECT_NE(std::find(words.begin(), words.end(), "/t/a b"), words.end());
    }
}

TEST(FindExecutableTextTest, AssociatedProgramOrTheLookUpsMessage) {
    PrivateDesktop desktop;
    const std::string folder = desktop.folder() + "/files";
    std::filesystem::create_directories(folder);
    touch(folder + "/x.zzz");
    touch(folder + "/notes.txt");
    touch(folder + "/plain");

    // Starts with old text to show that the output argument is overwritten, on success with the
    // program and on failure with an empty string.
    std::string program = "left over";
    EXPECT_EQ(FindExecutableText("notes.txt", folder + "/", program), "");
    EXPECT_EQ(program, xdgOpen());
    EXPECT_EQ(FindExecutableText(folder + "/notes.txt", "", program), "");
    EXPECT_EQ(program, xdgOpen());

    struct Case {
        std::string file, folder, message;
    };
    // The files x.zzz and plain exist but have no associated application. gone.txt is absent from
    // an existing folder, while notes.txt is asked for in a folder that is absent itself, which
    // gives a different message.
    const Case failures[] = {
        {"x.zzz", folder, "Cannot find proper application for x.zzz"},
        {"plain", folder, "Cannot find proper application for plain"},
        {"gone.txt", folder, "file Not found"},
        {"notes.txt", folder + "/missing", "Path Not found"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.file);
        program = "left over";
        EXPECT_EQ(FindExecutableText(c.file, c.folder, program), c.message);
        EXPECT_EQ(program, "");
    }
    // Called directly with codes: 21 has a text of its own that does not mention the file, while 7
    // gives an empty message.
    EXPECT_EQ(ExecutableLookupMessage(21, "f"), "Windows 32-bit extensions is required");
    EXPECT_EQ(ExecutableLookupMessage(7, "f"), "");
}

TEST(SplitCommandLineTest, BlanksSeparateAndQuotesGroup) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    // Quotes group characters without ending a word, so "a"b" c" is the single word ab c, and a
    // pair of quotes alone is an empty word. Characters special to a shell, such as $, ; and the
    // backtick, stay literal.
    const Case cases[] = {
        {"/usr/bin/xdg-open \"/tmp/a b.txt\"", {"/usr/bin/xdg-open", "/tmp/a b.txt"}},
        {"  a \t b  c ", {"a", "b", "c"}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"a\"b\" c\"", {"ab c"}},
        {"a $HOME;rm `x` |b", {"a", "$HOME;rm", "`x`", "|b"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitCommandLine(c.line), c.words);
    }
}

// Reads what the started program writes into the FIFO, waiting at most ten seconds.
std::string readFifo(const std::string& path) {
    // Without O_NONBLOCK this open would wait until a writer appears, and hang if the program was
    // never started.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return "cannot open the FIFO";
    std::string text;
    pollfd waiting{fd, POLLIN, 0};
    while (::poll(&waiting, 1, 10000) > 0) {
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read of 0 bytes without POLLHUP only means that no writer has come yet, so the loop
        // goes on waiting; a negative result is treated the same way.
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 && (waiting.revents & POLLHUP)) {
            break;  // the writer closed it
        }
    }
    ::close(fd);
    return text;
}

TEST(StartCommandLineTest, StartsTheProgramWithItsArgumentsAndNoShell) {
    const std::string folder = tarnwick::testing::makeTempFolder("start");
    const std::string fifo = folder + "/args";
    // Must exist before the script runs; otherwise the script's redirection would create an
    // ordinary file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string script = folder + "/record args.sh";
    // The script writes its arguments in square brackets, which makes the word boundaries visible.
    // Its own name contains a blank, so the command line has to quote it.
    std::ofstream(script) << "#!/bin/sh\nprintf '[%s]' \"$@\" > \"" << fifo << "\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    ASSERT_TRUE(StartCommandLine("\"" + script + "\" \"a b\" $HOME ;x"));
    // A shell would have expanded $HOME and ended the command at the semicolon; here both arrive
    // as plain arguments.
    EXPECT_EQ(readFifo(fifo), "[a b][$HOME][;x]");

    // A blank line names no program, and a missing one cannot be started; both are reported by the
    // return value.
    EXPECT_FALSE(StartCommandLine("   "));
    EXPECT_FALSE(StartCommandLine(folder + "/no-such-program arg"));
    std::filesystem::remove_all(folder);
}

}  // namespace
