// A text file shown to the user: in the user's editor, started as a program with its arguments;
// in the program's own long-text window when no program shows it (none set, none on the search
// path, or one that gives up); and a message when it cannot be shown at all.

#include "common/system/text_file_viewer.h"

#include "common/testing/program_fixture.h"
#include "common/testing/recording_program.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tarnwick {
namespace {

using testing::ScopedEnv;
using testing::ScopedEnvironment;

class TextFileViewerTest : public testing::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        noPrograms = home + "/no-programs";
        log = home + "/run.log";
        std::filesystem::create_directories(noPrograms);
        noEditor.set("VISUAL", std::nullopt).set("EDITOR", std::nullopt);
        std::ofstream(log, std::ios::binary) << "copied 3 rows\r\nended\r\n";
    }

    // A program of the test's own that prints as a bare desktop's helpers do and gives up.
    std::string givingUp(const std::string& name) {
        const std::string folder = home + "/giving-up";
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/" + name;
        std::ofstream(path) << "#!/bin/sh\necho 'x-terminal-emulator: not found' >&2\nexit 3\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    // Waits for the long-text window to show one more text; that text.
    QString nextLongText(std::size_t before) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs->longTextsShown().size() > before; }, 5000));
        return dialogs->longTextsShown().size() > before ? dialogs->longTextsShown().back() : QString();
    }

    std::string noPrograms;
    std::string log;
    ScopedEnv noEditor;
};

TEST_F(TextFileViewerTest, AFileOpensInTheUsersEditorWithoutAShell) {
    testing::RecordingProgram editor("my editor");
    ScopedEnvironment visual("VISUAL", "\"" + editor.path() + "\" --wait");
    const std::string file = editor.folder() + "/it's; $(rm -rf x).txt";
    std::ofstream(file) << "text";
    OpenInNotepad(*context, file);
    EXPECT_EQ(editor.waitForArguments(), QStringList({"--wait", QString::fromStdString(file)}));
    EXPECT_TRUE(dialogs->longTextsShown().empty());
}

// Nothing to start, an editor that gives up (a terminal editor started without a terminal
// does), and the desktop's opener that finds no application: the file shows in the program.
TEST_F(TextFileViewerTest, WithoutAViewerThatWorksTheFileShowsInTheProgramsOwnWindow) {
    const struct {
        const char* what;
        std::optional<std::string> visual;
        std::string searchPath;
    } cases[] = {
        {"nothing on the search path", std::nullopt, noPrograms},
        {"an editor that gives up", givingUp("vi"), noPrograms},
        {"an opener that finds no application", std::nullopt, home + "/giving-up"},
    };
    givingUp("xdg-open");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv setting;
        setting.set("VISUAL", c.visual).set("PATH", c.searchPath);
        const std::size_t before = dialogs->longTextsShown().size();
        OpenInNotepad(*context, log);
        EXPECT_EQ(nextLongText(before), "copied 3 rows\nended\n");
    }
    ui->verify();
}

TEST_F(TextFileViewerTest, WhatCannotBeShownIsSaidInAMessage) {
    const ScopedEnvironment path("PATH", noPrograms);
    ui->expectMessage("Cannot show " + home + "/gone.log: the file does not exist.");
    OpenInNotepad(*context, home + "/gone.log");
    ui->expectMessage("Cannot show " + home + ": the file does not exist.");
    OpenInNotepad(*context, home);
    // too long for the program's window, and no program set to show it
    const qint64 limit = context->settings().longTextLimit();
    context->settings().setLongTextLimit(4);
    ui->expectMessage("No program is set to open " + log + ": set $VISUAL or $EDITOR, or a default application for " +
                      "text/plain");
    OpenInNotepad(*context, log);
    context->settings().setLongTextLimit(limit);
    ui->verify();
    EXPECT_TRUE(dialogs->longTextsShown().empty());
}

}  // namespace
}  // namespace tarnwick
