// The engine object's text files, transfer log and progress box, as a program uses them.

#include "engine_home.h"
#include "text_box.h"
#include "zelk/tarnwick.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Exercises the engine's file, log and progress calls through the public interface and checks the
// text that ends up in the box or on disk. Each test gets a fresh engine in a temporary folder.
// The plain file calls answer an empty string on success and a message on failure, while the log
// and record file calls answer true or false.
class EngineServices : public ::testing::Test {
protected:
    // Must stay ahead of engine_: its constructor sets TARNWICK_HOME before the engine is created,
    // and as members go in reverse order, the engine is released before the folder is removed.
    EngineHome home_;
    std::shared_ptr<zelk::ITarnwick> engine_ = zelk::CreateTarnwick();
};

TEST_F(EngineServices, ProgressLinesAreJoinedByLineBreaksWithoutOneAtTheEnd) {
    auto box = std::make_shared<TextBox>();
    automation::Variant attached(box);
    engine_->AttachProgressTextbox(attached);
    for (const char* line : {"one", "two", "three"}) engine_->WriteProgressTextbox(line);
    EXPECT_EQ(box->text(), "one\r\ntwo\r\nthree");

    engine_->DetachProgressTextBox();
    engine_->WriteProgressTextbox("after detaching");
    EXPECT_EQ(box->text(), "one\r\ntwo\r\nthree");
}

TEST_F(EngineServices, AnythingButATextBoxLeavesNoBoxAttached) {
    // An empty value, a number, a string and an object of another class.
    const std::vector<automation::Variant> notBoxes{automation::Variant(), automation::Variant(std::int32_t{42}),
                                                    automation::Variant("box"),
                                                    automation::Variant(std::make_shared<automation::Collection>())};
    for (const auto& value : notBoxes) {
        // A real box is attached first, so the test also shows that a rejected value drops the
        // earlier box: had it stayed, "nowhere" would be in its text.
        auto box = std::make_shared<TextBox>();
        automation::Variant attached(box);
        engine_->AttachProgressTextbox(attached);
        automation::Variant other = value;
        EXPECT_NO_THROW(engine_->AttachProgressTextbox(other));
        engine_->WriteProgressTextbox("nowhere");
        EXPECT_EQ(box->text(), "") << automation::typeName(value.type());
    }
}

TEST_F(EngineServices, WriteFile2WritesOnlyToTheCurrentFile) {
    const std::string path = home_.path("notes.txt");
    engine_->WriteFile2("before opening");
    bool truncate = true;
    ASSERT_EQ(engine_->OpenFile(path, truncate), "");
    engine_->WriteFile2("first");
    engine_->WriteFile2("second");
    EXPECT_EQ(engine_->CloseFile(path), "");
    // With no current file the text goes nowhere and no error is raised, as with the write before
    // opening.
    engine_->WriteFile2("after closing");
    EXPECT_EQ(tarnwick::testing::fileContents(path), "first\r\nsecond\r\n");

    // Without truncating, a file opened again is appended to.
    truncate = false;
    ASSERT_EQ(engine_->OpenFile(path, truncate), "");
    // Unlike WriteFile2, this call names its file and answers a result; both end the text with a
    // line break.
    EXPECT_EQ(engine_->WriteFile(path, "third"), "");
    EXPECT_EQ(engine_->CloseFile(path), "");
    EXPECT_EQ(tarnwick::testing::fileContents(path), "first\r\nsecond\r\nthird\r\n");
    truncate = true;
    // Opening with truncate set is enough to empty the file, even when nothing is written before
    // the close.
    ASSERT_EQ(engine_->OpenFile(path, truncate), "");
    EXPECT_EQ(engine_->CloseFile(path), "");
    EXPECT_EQ(tarnwick::testing::fileContents(path), "");
}

TEST_F(EngineServices, FileFailuresAnswerTheNativeLibrarysMessage) {
    const std::string path = home_.path("never-opened.txt");
    bool truncate = true;
    ASSERT_EQ(engine_->OpenFile(home_.path("current.txt"), truncate), "");
    const std::string closed = engine_->CloseFile(path);
    EXPECT_NE(closed.find(path), std::string::npos) << closed;
    // The failed close still ends the current file.
    engine_->WriteFile2("not written");
    // The file is no longer current but is still open under its path, so closing it by name
    // succeeds.
    EXPECT_EQ(engine_->CloseFile(home_.path("current.txt")), "");
    EXPECT_EQ(tarnwick::testing::fileContents(home_.path("current.txt")), "");

    EXPECT_NE(engine_->WriteFile(path, "x"), "");
    EXPECT_NE(engine_->OpenFile(home_.path("no-such-folder/x.txt"), truncate), "");
}

TEST_F(EngineServices, SaveStringToFileWritesTheTextWithoutALineBreak) {
    const std::string path = home_.path("saved.txt");
    EXPECT_EQ(engine_->SaveStringToFile(path, "a", true), "");
    // The last argument chooses between replacing and appending: "a" then "b" with false gives
    // "ab", and "c" with true leaves only "c".
    EXPECT_EQ(engine_->SaveStringToFile(path, "b", false), "");
    EXPECT_EQ(tarnwick::testing::fileContents(path), "ab");
    EXPECT_EQ(engine_->SaveStringToFile(path, "c", true), "");
    EXPECT_EQ(tarnwick::testing::fileContents(path), "c");
}

TEST_F(EngineServices, TheLogAnswersWhetherTheNativeLibraryWroteIt) {
    EXPECT_FALSE(engine_->LogFileReady());
    EXPECT_FALSE(engine_->WriteLogFile("no log yet"));
    const std::string path = home_.path("transfer.log");
    ASSERT_TRUE(engine_->OpenLogFile(path));
    EXPECT_TRUE(engine_->LogFileReady());
    EXPECT_TRUE(engine_->WriteLogFile("a line"));
    EXPECT_TRUE(engine_->CloseLogFile());
    EXPECT_FALSE(engine_->LogFileReady());
    // Looks for the line within the file rather than comparing the whole, so other text in the log
    // does not matter.
    EXPECT_NE(tarnwick::testing::fileContents(path).find("a line"), std::string::npos);
}

TEST_F(EngineServices, RecordFilesOpenAndClose) {
    EXPECT_TRUE(engine_->OpenOkRecordFile(home_.path("ok.xml"), "id,name"));
    EXPECT_TRUE(engine_->CloseOkRecordFile());
    EXPECT_TRUE(engine_->OpenBadRecordFile(home_.path("bad.xml"), "id,name"));
    EXPECT_TRUE(engine_->CloseBadRecordFile());
    // A missing folder is not created: the open answers false.
    EXPECT_FALSE(engine_->OpenOkRecordFile(home_.path("no-such-folder/ok.xml"), "id"));
}

}  // namespace
