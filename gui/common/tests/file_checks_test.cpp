/*
 * Pins down what the file checks tell the user before a file is read or written, and which folder
 * and filters a shared file dialog passes on. A test queues the expected texts with their answers
 * first, in the order they will come up, then makes the call and compares the result with the
 * state of a temporary folder. The dialog test works the same way with a scripted chooser, whose
 * recorded requests show what each dialog was opened with.
 */
#include "common/helpers/file_checks.h"

#include "common/dialogs/shared_file_dialog.h"
#include "common/testing/scripted_file_chooser.h"
#include "core/testing/scripted_user_interface.h"

#include "test_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace tarnwick;
using tarnwick::testing::fileContents;
using tarnwick::testing::ScriptedUserInterface;

namespace {

namespace fs = std::filesystem;

// Does something when a question is asked, then lets the scripted interface answer it.
class ActingOnQuestion : public ScriptedUserInterface {
public:
    explicit ActingOnQuestion(std::function<void()> action) : action_(std::move(action)) {}
    ui::Answer question(const std::string& text, const std::string& title, ui::Buttons buttons, ui::Icon icon,
                        int defaultButton) override {
        // The action is moved out before it runs, so it happens at the first question only; later
        // questions go straight to the scripted answer. The test also keeps an empty function from
        // being called, which would throw.
        if (action_) std::exchange(action_, nullptr)();
        return ScriptedUserInterface::question(text, title, buttons, icon, defaultButton);
    }

private:
    std::function<void()> action_;
};

class FileChecksTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder + "/" + name; }
    // The stream is a temporary that closes at the end of the statement, so the content is on disk
    // before a check looks at the file.
    void write(const std::string& name, const std::string& content) const { std::ofstream(path(name)) << content; }
    std::string notThere(const std::string& file) const {
        return "File " + file + " does not exist.\r\nChoose retry to repeat or cancel to quit";
    }

    std::string folder = tarnwick::testing::makeTempFolder("file-checks");
    ScriptedUserInterface ui;
};

TEST_F(FileChecksTest, ReadingAnEmptyOrAMissingFile) {
    write("empty.txt", "");
    ui.expectMessage(path("empty.txt") + " is empty.");
    EXPECT_FALSE(CheckFile(ui, path("empty.txt"), "R"));

    // Retry repeats the whole check, so a file that is still missing brings the same question
    // again; Cancel then ends it with false.
    ui.expectQuestion(notThere(path("gone.txt")), ui::Answer::Retry)
        .expectQuestion(notThere(path("gone.txt")), ui::Answer::Cancel);
    EXPECT_FALSE(CheckFile(ui, path("gone.txt"), "read"));

    write("full.txt", "x");
    EXPECT_TRUE(CheckFile(ui, path("full.txt"), "r"));
}

TEST_F(FileChecksTest, RetryFindsTheFileOnceItWasMade) {
    const std::string late = path("late.txt");
    // The file appears while the question is open, so the check after Retry finds it. It needs
    // some content, since an empty file would be reported as empty.
    ActingOnQuestion acting([&] { std::ofstream(late) << "now"; });
    acting.expectQuestion(notThere(late), ui::Answer::Retry);
    EXPECT_TRUE(CheckFile(acting, late, "R"));
}

TEST_F(FileChecksTest, WritingAMissingFileLeavesNothingBehind) {
    EXPECT_TRUE(CheckFile(ui, path("new.txt"), "W"));
    // A check for writing may not leave a file of its own making in the folder, even though it
    // answered true.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(FileChecksTest, WritingAnExistingFileAsksFirst) {
    write("kept.txt", "precious");
    const std::string question = path("kept.txt") + " exists already . Is it ok to overwrite this file?";
    // The answers are used in order: Cancel makes the first check false, Ok makes the second one
    // true.
    ui.expectQuestion(question, ui::Answer::Cancel).expectQuestion(question, ui::Answer::Ok);
    EXPECT_FALSE(CheckFile(ui, path("kept.txt"), " write "));
    EXPECT_EQ(ui.asked().at(0).request.title, "Warning");
    EXPECT_TRUE(CheckFile(ui, path("kept.txt"), "w"));
    // Even after Ok the old content stays: the check only asks, and overwriting is left to its
    // caller.
    EXPECT_EQ(fileContents(path("kept.txt")), "precious");
}

TEST_F(FileChecksTest, AnyOtherModeAnswersFalse) {
    write("x.txt", "x");
    EXPECT_FALSE(CheckFile(ui, path("x.txt"), "X"));
    // No question is queued here, so an unknown mode has to answer false before the missing file
    // is brought up.
    EXPECT_FALSE(CheckFile(ui, path("missing.txt"), ""));
}

TEST_F(FileChecksTest, AFileInAMissingFolderCannotBeWritten) {
    ui.expectMessage("Path not found")
        .expectMessage("Path not found76")
        .expectQuestion("Path not found", ui::Answer::Cancel);
    EXPECT_FALSE(CheckFile(ui, path("no/such/x.txt"), "W"));
    // Messages and questions are recorded in one list, so the question after two messages has
    // index 2.
    EXPECT_EQ(ui.asked().at(2).request.title, "Warning");
}

TEST_F(FileChecksTest, AFolderIsNoFile) {
    fs::create_directory(path("sub"));
    // A folder of that name counts as a missing file when reading, with the same question.
    ui.expectQuestion(notThere(path("sub")), ui::Answer::Cancel);
    EXPECT_FALSE(CheckFile(ui, path("sub"), "R"));
}

TEST_F(FileChecksTest, TryOpenFileNeverEmptiesAFile) {
    write("data.txt", "keep me");
    EXPECT_TRUE(TryOpenFile(ui, path("data.txt"), "W"));
    EXPECT_EQ(fileContents(path("data.txt")), "keep me");
    EXPECT_TRUE(TryOpenFile(ui, path("data.txt"), "R"));
    // Unlike CheckFile, a missing file opened for reading gives false without a question; only the
    // failed open for writing below has a message queued.
    EXPECT_FALSE(TryOpenFile(ui, path("nothing.txt"), "R"));
    ui.expectMessage(path("no/x.txt") + " is not a file");
    EXPECT_FALSE(TryOpenFile(ui, path("no/x.txt"), "W"));
}

TEST(FileDialogTest, TheSecondDialogOpensInTheFolderOfTheFirstChoice) {
    auto chooser = std::make_shared<tarnwick::testing::ScriptedFileChooser>();
    // One answer for each dialog below: a chosen file, a cancelled save, which comes back as an
    // empty name, and a log file.
    chooser->expectOpen("/data/blobs/a.png").expectSave(std::nullopt).expectSave("/data/logs/run.log");
    SharedFileDialog dialog(chooser);
    EXPECT_EQ(ShowFileDialog(dialog, "All (*.*)", "R", "/start"), "/data/blobs/a.png");
    EXPECT_EQ(chooser->requests().at(0).folder, "/start");
    EXPECT_EQ(chooser->requests().at(0).filters, QStringList({"All (*)"}));
    EXPECT_EQ(ShowFileDialog(dialog, "Pictures (*.png;*.bmp)|All (*.*)", "W", "/start"), "");
    // The second call passes "/start" again, but the folder of the first choice, "/data/blobs",
    // takes precedence over it.
    EXPECT_EQ(chooser->requests().at(1).folder, "/data/blobs");
    // Filters are split at the bar and rewritten for Qt: semicolons between patterns become
    // blanks, and "*.*" becomes "*".
    EXPECT_EQ(chooser->requests().at(1).filters, QStringList({"Pictures (*.png *.bmp)", "All (*)"}));
    EXPECT_EQ(AskLogFileName(dialog), "/data/logs/run.log");
    EXPECT_EQ(chooser->requests().at(2).filters, QStringList({"(*.log)"}));
}

}  // namespace
