// Text files open between calls, and the one-call writer.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "file_test_support.h"
#include "vumo/vumo.h"

namespace {

using vumo::testing::freshFolder;
using vumo::testing::readWholeFile;
using vumo::testing::renderedMessage;
using vumo::testing::writeWholeFile;

// Must equal the number of files the library holds open at once. The tests fill this many slots
// and expect the next open to be refused with -35.
constexpr int32_t kSlots = 20;

// Closes every path it opened that is still open, so no test leaves slots taken.
class TextFileSlots : public ::testing::Test {
protected:
    std::string path(const std::string& name) { return folder_ + "/" + name; }
    // Only a successful open is recorded, so a refused path is never closed in TearDown. Overwrite
    // defaults to 1, which empties an existing file.
    int32_t open(const std::string& file, int32_t overwrite = 1) {
        const int32_t result = OpenFile2(file.c_str(), overwrite);
        if (result == 0) opened_.push_back(file);
        return result;
    }
    // Results are ignored on purpose: a path the test has already closed is still in the list, and
    // closing it again just gives -32.
    void TearDown() override {
        for (const std::string& file : opened_) CloseFile2(file.c_str());
    }

    std::string folder_ = freshFolder();
    std::vector<std::string> opened_;
};

TEST_F(TextFileSlots, TwentyFilesOpenAtOnceTheTwentyFirstIsRefused) {
    // ASSERT rather than EXPECT, because the refusal below means nothing unless all the slots are
    // really taken.
    for (int32_t i = 0; i < kSlots; ++i) ASSERT_EQ(open(path("f" + std::to_string(i) + ".txt")), 0) << i;
    EXPECT_EQ(open(path("extra.txt")), -35);
    EXPECT_EQ(renderedMessage(-35), "Too many files opened");
    // The refused open left nothing registered under this path, so writing to it gives the "not
    // opened" code, not -35.
    EXPECT_EQ(WriteFile2(path("extra.txt").c_str(), "x"), -32);

    // Frees a slot in the middle, the eighth file opened, so the next open succeeds only if a gap
    // is used again and not just the end.
    ASSERT_EQ(CloseFile2(path("f7.txt").c_str()), 0);
    EXPECT_EQ(open(path("extra.txt")), 0);
    EXPECT_EQ(WriteFile2(path("extra.txt").c_str(), "line"), 0);
    EXPECT_EQ(CloseFile2(path("extra.txt").c_str()), 0);
    EXPECT_EQ(readWholeFile(path("extra.txt")), "line\r\n");
}

TEST_F(TextFileSlots, LinesGoToTheFileOpenedUnderTheirPathAndEndInCrLf) {
    const std::string first = path("first.txt"), second = path("second.txt");
    ASSERT_EQ(open(first), 0);
    ASSERT_EQ(open(second), 0);
    // The writes alternate between the two files, and start with the one opened last, so a library
    // that simply wrote to the newest or the first slot would fail here.
    EXPECT_EQ(WriteFile2(second.c_str(), "zwei"), 0);
    EXPECT_EQ(WriteFile2(first.c_str(), "eins"), 0);
    // The two escaped bytes are one UTF-8 letter; they must reach the file unchanged.
    EXPECT_EQ(WriteFile2(second.c_str(), "drei \xc3\xa4"), 0);
    EXPECT_EQ(CloseFile2(first.c_str()), 0);
    EXPECT_EQ(CloseFile2(second.c_str()), 0);
    EXPECT_EQ(readWholeFile(first), "eins\r\n");
    EXPECT_EQ(readWholeFile(second), "zwei\r\ndrei \xc3\xa4\r\n");
}

TEST_F(TextFileSlots, APathIsFoundAgainInOtherLetterCase) {
    const std::string file = path("Report.TXT");
    ASSERT_EQ(open(file), 0);
    std::string other = path("rEPORT.txt");
    EXPECT_EQ(WriteFile2(other.c_str(), "a"), 0);
    EXPECT_EQ(CloseFile2(other.c_str()), 0);
    // The file on disk keeps the spelling it was opened with; the other spelling only finds the
    // slot.
    EXPECT_EQ(readWholeFile(file), "a\r\n");
    // The close under the other spelling freed the one slot there was, so the original spelling is
    // no longer found either.
    EXPECT_EQ(CloseFile2(file.c_str()), -32);
}

TEST_F(TextFileSlots, OpeningWithoutOverwriteAppends) {
    const std::string file = path("kept.txt");
    writeWholeFile(file, "old\r\n");
    ASSERT_EQ(open(file, 0), 0);
    EXPECT_EQ(WriteFile2(file.c_str(), "new"), 0);
    EXPECT_EQ(CloseFile2(file.c_str()), 0);
    EXPECT_EQ(readWholeFile(file), "old\r\nnew\r\n");
    // Opening with overwrite empties the file at once, even though no line is written before the
    // close.
    ASSERT_EQ(open(file, 1), 0);
    EXPECT_EQ(CloseFile2(file.c_str()), 0);
    EXPECT_EQ(readWholeFile(file), "");
}

TEST_F(TextFileSlots, APathLongerThanAnyFixedFieldIsFoundAgainWhole) {
    // The two names share their first 120 characters and differ only in the extension, so a path
    // cut short when stored or compared would send the line to the wrong file.
    const std::string longName = path(std::string(120, 'n') + ".txt");
    const std::string twin = path(std::string(120, 'n') + ".log");
    ASSERT_EQ(open(longName), 0);
    ASSERT_EQ(open(twin), 0);
    EXPECT_EQ(WriteFile2(twin.c_str(), "twin"), 0);
    EXPECT_EQ(CloseFile2(twin.c_str()), 0);
    EXPECT_EQ(CloseFile2(longName.c_str()), 0);
    EXPECT_EQ(readWholeFile(longName), "");
    EXPECT_EQ(readWholeFile(twin), "twin\r\n");
}

TEST_F(TextFileSlots, FilesNeverOpenedGiveMinus32WithThePath) {
    const std::string file = path("never.txt");
    EXPECT_EQ(WriteFile2(file.c_str(), "x"), -32);
    EXPECT_EQ(renderedMessage(-32), "File " + file + " not opened");
    EXPECT_EQ(CloseFile2(file.c_str()), -32);
    // A null or empty path counts as one that was never opened, and gives the same code.
    EXPECT_EQ(WriteFile2(nullptr, "x"), -32);
    EXPECT_EQ(CloseFile2(""), -32);
}

TEST_F(TextFileSlots, AFileThatCannotBeOpenedLeavesTheSlotsAsTheyAre) {
    const std::string file = path("missing-folder/x.txt");
    EXPECT_EQ(open(file), -29);
    EXPECT_EQ(renderedMessage(-29), "Cannot open file " + file);
    EXPECT_EQ(open(folder_), -29);  // a folder
    EXPECT_EQ(open(""), -29);
    // Called directly, since the helper takes a std::string, which cannot be built from a null
    // pointer.
    EXPECT_EQ(OpenFile2(nullptr, 1), -29);
    // Proves that none of the four failed opens kept a slot: a single one lost would make the last
    // open, i = 19, fail.
    for (int32_t i = 0; i < kSlots; ++i) ASSERT_EQ(open(path("g" + std::to_string(i))), 0) << i;
}

// Each line goes to the file as it is written, so a full disk shows at the line's write (it
// used to wait in the buffer until the close failed with -33); the close then has nothing left
// to write and frees the slot.
TEST_F(TextFileSlots, ALineThatCannotReachTheFileFailsAtItsWrite) {
    // On Linux this device opens normally but refuses every write as if the disk were full.
    ASSERT_EQ(open("/dev/full"), 0);
    EXPECT_EQ(WriteFile2("/dev/full", "lost"), -31);
    EXPECT_EQ(CloseFile2("/dev/full"), 0);
    EXPECT_EQ(CloseFile2("/dev/full"), -32);
}

TEST_F(TextFileSlots, AWriteErrorGivesMinus31AndKeepsTheFileOpen) {
    ASSERT_EQ(open("/dev/full"), 0);
    const std::string larger_than_any_buffer(1 << 20, 'x');
    EXPECT_EQ(WriteFile2("/dev/full", larger_than_any_buffer.c_str()), -31);
    EXPECT_EQ(renderedMessage(-31), "Cannot write file /dev/full");
    // Getting -31 again, not -32, shows that the failed write did not free the slot.
    EXPECT_EQ(WriteFile2("/dev/full", larger_than_any_buffer.c_str()), -31);
    CloseFile2("/dev/full");
}

// One mode of StringToFile: name becomes the test's suffix, mode is passed to both calls, and
// expected is the whole file after them.
struct StringToFileCase {
    const char* name;
    int32_t mode;
    const char* expected;
};

class StringToFileModes : public ::testing::TestWithParam<StringToFileCase> {};

TEST_P(StringToFileModes, WritesTheTextAsItIs) {
    const std::string file = freshFolder() + "/out.txt";
    // Existing text tells the modes apart. Mode 1 empties the file on each call, so only
    // "second\n" is left; the others keep "before|" and add both texts. No line end is added,
    // unlike WriteFile2.
    writeWholeFile(file, "before|");
    ASSERT_EQ(StringToFile(file.c_str(), "first", GetParam().mode), 0);
    ASSERT_EQ(StringToFile(file.c_str(), "second\n", GetParam().mode), 0);
    EXPECT_EQ(readWholeFile(file), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, StringToFileModes,
                         ::testing::Values(StringToFileCase{"Truncate", 1, "second\n"},
                                           StringToFileCase{"Append", 2, "before|firstsecond\n"},
                                           StringToFileCase{"AnyOtherModeAppends", 0, "before|firstsecond\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringToFile, FailuresGiveTheirCodesWithThePath) {
    const std::string file = freshFolder() + "/no/such/folder.txt";
    EXPECT_EQ(StringToFile(file.c_str(), "x", 1), -29);
    EXPECT_EQ(renderedMessage(-29), "Cannot open file " + file);
    // A short text fits in the buffer, so the full disk shows only at the close, with -33. The 1
    // MiB text below overflows it and fails during the write, with -31.
    EXPECT_EQ(StringToFile("/dev/full", "buffered, lost on close", 2), -33);
    EXPECT_EQ(StringToFile("/dev/full", std::string(1 << 20, 'x').c_str(), 2), -31);
    EXPECT_EQ(StringToFile(nullptr, "x", 1), -29);
}

// Threads that open, write and close files of their own at the same time: each gets a slot
// of its own and every line lands in its own file.
TEST(TextFileSlotThreads, ThreadsOpeningWritingAndClosingAtOnceKeepToTheirOwnFiles) {
    // Threads times files must not exceed kSlots: 4 * 4 = 16 of 20, so no open may be refused even
    // when all threads hold all their files.
    constexpr int kThreads = 4, kFilesEach = 4, kLines = 40, kRounds = 25;
    const std::string folder = freshFolder();
    auto fileOf = [&](int thread, int file) {
        return folder + "/t" + std::to_string(thread) + "_f" + std::to_string(file) + ".txt";
    };
    // Codes other than 0 go into a list that belongs to this thread alone, so no lock is needed;
    // the main thread checks the lists after the joins.
    auto work = [&](int thread, std::vector<int32_t>& failures) {
        for (int round = 0; round < kRounds; ++round) {
            for (int file = 0; file < kFilesEach; ++file)
                if (int32_t result = OpenFile2(fileOf(thread, file).c_str(), 1); result != 0)
                    failures.push_back(result);
            // Going through the files inside the line loop makes the thread change slot at every
            // write.
            for (int line = 0; line < kLines; ++line)
                for (int file = 0; file < kFilesEach; ++file) {
                    // Each line names its own file and number, so a line that strays, is lost or
                    // comes out of order shows in the comparison.
                    const std::string text = fileOf(thread, file) + " " + std::to_string(line);
                    if (int32_t result = WriteFile2(fileOf(thread, file).c_str(), text.c_str()); result != 0)
                        failures.push_back(result);
                }
            for (int file = 0; file < kFilesEach; ++file)
                if (int32_t result = CloseFile2(fileOf(thread, file).c_str()); result != 0) failures.push_back(result);
        }
    };
    // Sized before any thread starts, because the threads hold references to its elements and
    // growing it would invalidate them.
    std::vector<std::vector<int32_t>> failures(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) threads.emplace_back(work, thread, std::ref(failures[thread]));
    for (std::thread& thread : threads) thread.join();

    for (int thread = 0; thread < kThreads; ++thread) {
        EXPECT_EQ(failures[thread], std::vector<int32_t>{}) << "thread " << thread;
        for (int file = 0; file < kFilesEach; ++file) {
            // Every round reopens with overwrite, so only the last round's 40 lines remain, not 25
            // * 40.
            std::string expected;
            for (int line = 0; line < kLines; ++line)
                expected += fileOf(thread, file) + " " + std::to_string(line) + "\r\n";
            EXPECT_EQ(readWholeFile(fileOf(thread, file)), expected) << fileOf(thread, file);
        }
    }
}

TEST(StringToFile, AnEmptyTextMakesAnEmptyFile) {
    const std::string file = freshFolder() + "/empty.txt";
    EXPECT_EQ(StringToFile(file.c_str(), "", 1), 0);
    EXPECT_EQ(readWholeFile(file), "");
    // A null text is accepted like an empty one.
    EXPECT_EQ(StringToFile(file.c_str(), nullptr, 2), 0);
}

}  // namespace

namespace {

// The files the library makes for the user's logs show rows and errors of the user's
// databases: each is made readable by its owner only.
TEST(LogFileModes, EveryFileTheLibraryMakesIsTheOwnersOnly) {
    // A fresh folder means that the library creates the files itself, so the modes checked are the
    // ones it sets.
    const std::string folder = vumo::testing::freshFolder();
    const std::string text = folder + "/text.log", log = folder + "/transfer.log", ok = folder + "/ok.xml",
                      bad = folder + "/bad.xml";
    ASSERT_EQ(OpenFile2(text.c_str(), 1), 0);
    ASSERT_EQ(CloseFile2(text.c_str()), 0);
    ASSERT_EQ(OpenLogFile(log.c_str()), 0);
    CloseLogFile();
    ASSERT_EQ(OpenOkRecordFile(ok.c_str(), "id"), 0);
    CloseOkRecordFile();
    ASSERT_EQ(OpenBadRecordFile(bad.c_str(), "id"), 0);
    CloseBadRecordFile();
    for (const auto& file : {text, log, ok, bad}) {
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
        // The mask drops the file type bits and leaves the permissions: 0600 is read and write for
        // the owner, nothing for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
}

}  // namespace
