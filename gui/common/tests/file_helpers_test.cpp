/*
 * Covers the helpers that turn blob cells into file names and picture files, keep track of
 * temporary files in a collection, and read text files whole. The fixture points a program context
 * at a temporary folder, and the picture tests save through that context and then read the file
 * back. Failures surface in two ways, which the tests keep apart: some raise an EngineError,
 * others are shown as a message through the scripted interface.
 */
#include "common/helpers/file_helpers.h"

#include "common/framework/program_context.h"
#include "core/testing/scripted_user_interface.h"

#include "test_services.h"

#include "automation/engine_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tarnwick;
using automation::ByteArray;
using tarnwick::testing::fileContents;

namespace {

namespace fs = std::filesystem;

ByteArray bytesOf(const std::string& text) { return ByteArray(text.begin(), text.end()); }

// Picture bytes as a database keeps a Paintbrush bitmap: a 78-byte OLE header before the file.
ByteArray wrappedBitmap(const std::string& bitmap) {
    // The parts take 20 + 6 + 4 + 13 + 4 + 12 = 59 bytes, which puts "PBrush" at offset 20; the
    // resize adds 19 zero bytes to reach 78.
    std::string header = std::string(20, '\0') + "PBrush" + std::string(4, '\0') + "Paint.Picture" +
                         std::string(4, '\0') + "Bitmap Image";
    header.resize(78, '\0');
    return bytesOf(header + bitmap);
}

class FileHelpersTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so both the folder and the context exist.
    // The context is declared after the interface because it is constructed from it.
    FileHelpersTest() { context.setProgramTempDir(folder); }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    std::string folder = tarnwick::testing::makeTempFolder("file-helpers");
    std::shared_ptr<tarnwick::testing::ScriptedUserInterface> ui =
        std::make_shared<tarnwick::testing::ScriptedUserInterface>();
    ProgramContext context{ui};
};

TEST_F(FileHelpersTest, TheFileNameOfABlobCell) {
    ByteArray bytes = bytesOf("/tmp/T/A.bmp");
    // Eight zero bytes follow the 12 characters, and the text must come back without them.
    bytes.resize(bytes.size() + 8, 0);
    EXPECT_EQ(ByteArrayToText(bytes), "/tmp/T/A.bmp");
    // The explicit length 5 keeps the zero bytes in the string. With a limit of 3 the "c" is left
    // out and the zero between "a" and "b" is dropped; -1 in the next check takes all bytes, and
    // UTF-8 passes unchanged.
    EXPECT_EQ(ByteArrayToText(bytesOf(std::string("a\0b\0c", 5)), 3), "ab");
    EXPECT_EQ(ByteArrayToText(bytesOf("K\xC3\xB6ln"), -1), "K\xC3\xB6ln");
}

TEST_F(FileHelpersTest, APaintbrushBitmapLosesItsOleHeader) {
    const std::string bitmap = "BM" + std::string(60, '\x7f');
    // Of the 78 + 62 = 140 bytes given, only the 62 of the bitmap may reach the file. Bytes
    // without the header are written as they are, replacing the earlier file of that name.
    SaveBytesAsImageFile(context, wrappedBitmap(bitmap), "BLOB1_2.bmp");
    EXPECT_EQ(fileContents(path("BLOB1_2.bmp")), bitmap);
    SaveBytesAsImageFile(context, bytesOf("\x89PNG plain"), "BLOB1_2.bmp");
    EXPECT_EQ(fileContents(path("BLOB1_2.bmp")), "\x89PNG plain");
}

TEST_F(FileHelpersTest, NamesThatLeaveTheTemporaryFolderAreRefused) {
    // Relative climbs, a subfolder, the parent itself and an absolute path: a name must be a plain
    // file name. A failure is noted without leaving the loop, so the remaining names are still
    // tried.
    for (const char* name : {"../escaped.bmp", "sub/x.bmp", "..", "/etc/passwd"}) {
        try {
            SaveBytesAsImageFile(context, bytesOf("BM"), name);
            ADD_FAILURE() << name << " was written";
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(error.number(), 52) << name;
        }
    }
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "escaped.bmp"));
}

TEST_F(FileHelpersTest, AFailureOfTheNativeLibraryIsShown) {
    // The folder does not exist, so the file cannot be opened. The call shows a message and
    // returns; an exception would fail the test.
    context.setProgramTempDir(path("missing"));
    ui->expectMessage("failed to open temperary file.");
    SaveBytesAsImageFile(context, bytesOf("BM"), "x.bmp");
}

TEST_F(FileHelpersTest, TemporaryFilesRenamedIntoACollectionAndDeleted) {
    std::ofstream(path("a.tmp")) << "a";
    std::ofstream(path("b.tmp")) << "b";
    std::ofstream(path("taken.bmp")) << "old";
    automation::Collection files;
    // An existing target is replaced, and its new path is added under the given key. The next call
    // has no source file and must add nothing, hence the count of 1.
    RenameTempFile(files, path("a.tmp"), path("taken.bmp"), "1_2");
    RenameTempFile(files, path("nothing.tmp"), path("c.bmp"), "1_3");
    ASSERT_EQ(files.count(), 1u);
    EXPECT_EQ(files.item("1_2").toString(), path("taken.bmp"));
    EXPECT_EQ(fileContents(path("taken.bmp")), "a");
    EXPECT_TRUE(FileExists(path("taken.bmp")));
    EXPECT_FALSE(FileExists(folder));
    // The collection now lists two existing files and one that is gone. Deleting must get past the
    // missing one, remove the others and empty the collection.
    files.add(automation::Variant(path("b.tmp")), "1_4");
    files.add(automation::Variant(path("gone.tmp")), "1_5");
    DeleteListedFiles(files);
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(FileHelpersTest, AWholeTextFileIsRead) {
    // A line break in the middle and a different last character would reveal a read that stops at
    // a line end, loses a character or falls short of the end.
    std::string text(40000, 'x');
    text[32766] = '\n';
    text.back() = 'z';
    std::ofstream(path("long.txt"), std::ios::binary) << text;
    EXPECT_EQ(ReadTextFile(path("long.txt")), text);
    std::ofstream(path("empty.txt")).flush();
    EXPECT_EQ(ReadTextFile(path("empty.txt")), "");
    EXPECT_THROW(ReadTextFile(folder), automation::EngineError);
}

}  // namespace
