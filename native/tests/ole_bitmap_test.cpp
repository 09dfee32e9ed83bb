// OLE-wrapped bitmaps become plain bitmap files; everything else is left as it is.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file_test_support.h"
#include "ole_bitmap.h"
#include "vumo/vumo.h"

namespace {

using vumo::testing::freshFolder;
using vumo::testing::readWholeFile;
using vumo::testing::writeWholeFile;

// Builds small bitmaps and 78-byte OLE headers in memory and checks three library steps against
// them: recognising a header, saving a value from memory to a file, and converting a file in
// place. Joining oleHeader and bitmapFile gives a wrapped picture whose expected result is the
// bitmap alone. The return codes differ: saving gives 1 or 0, while converting gives 1 for a
// header removed, 0 for a file left as it is and -1 for a failure.
constexpr size_t kMessageSize = 256;

// A real bitmap file: a width x 1 picture of 24-bit pixels.
std::string bitmapFile(uint32_t width) {
    // Bitmap rows are padded to a multiple of four bytes: width 5 has 15 pixel bytes, so rowBytes
    // is 16 and the file has 70.
    const uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t size = 54 + rowBytes;
    std::string bmp(size, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, 1);
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, rowBytes);
    // The values vary (1, 8, 15 and so on), so a copy that loses or shifts bytes no longer
    // compares equal. Padding keeps the zeros from the constructor.
    for (uint32_t i = 0; i < width * 3; ++i) bmp[54 + i] = static_cast<char>(i * 7 + 1);
    return bmp;
}

// An OLE object header of 78 bytes as Access writes before a Paintbrush picture: binary
// fields around the names, "Paint" and "Picture" split by a zero byte.
std::string oleHeader(bool withPBrush = true) {
    std::string header;
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    header += std::string("\x15\x1c\x2f\x00\x02\x00\x00\x00\x07\x00\x14\x00\x32\x00\xff\xff\xff\xff", 18);
    header += std::string("Bitmap Image\0Paint", 18);
    header += '\0';
    header += "Picture";
    header += std::string("\0\x01\x05\x00\x00\x00\x02\x00\x00\x00\x07\x00\x00\x00", 14);
    header += withPBrush ? "PBrush" : "PBrash";
    // The pieces above come to 64 bytes; zeros fill the rest up to 78.
    header.resize(vumo::kOleBitmapHeaderSize, '\0');
    return header;
}

// The span only borrows the text. A temporary string passed here lives to the end of the full
// expression, so the result must be used within that statement.
std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(OleBitmap, TheThreeNamesInTheFirst78BytesMakeAWrappedBitmap) {
    EXPECT_TRUE(vumo::isWrappedBitmap(bytesOf(oleHeader())));
    EXPECT_EQ(IsOleBmp(bytesOf(oleHeader()).data()), 1);
    EXPECT_FALSE(vumo::isWrappedBitmap(bytesOf(oleHeader(false))));
    EXPECT_FALSE(vumo::isWrappedBitmap(bytesOf(oleHeader().substr(0, 77))));
    // IsOleBmp gets no length, so each non-null buffer passed to it here has at least 78 bytes;
    // this one has 174.
    EXPECT_EQ(IsOleBmp(bytesOf(bitmapFile(40)).data()), 0);
    EXPECT_EQ(IsOleBmp(nullptr), 0);
    // The names count anywhere in the header and in any order, but not beyond it.
    std::string shuffled = "PBrush Paint.Picture Bitmap Image";
    shuffled.resize(78, ' ');
    EXPECT_TRUE(vumo::isWrappedBitmap(bytesOf(shuffled)));
    std::string late(78, ' ');
    late.replace(0, 20, "Bitmap Image PBrush ");
    // Starts at byte 78, the first one past the header, so the third name does not count.
    late += "Paint.Picture";
    EXPECT_FALSE(vumo::isWrappedBitmap(bytesOf(late)));
}

struct SaveCase {
    const char* name;
    std::string value;
    std::string written;
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

class SaveBytes : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveBytes, WritesTheValueWithoutAnOleHeader) {
    const std::string path = freshFolder() + "/cell.bmp";
    // These 36 bytes are longer than some of the written values, so a save that did not cut the
    // old file short would leave a tail behind.
    writeWholeFile(path, "older and longer content of the file");
    char message[kMessageSize] = "untouched";
    const std::string& value = GetParam().value;
    EXPECT_EQ(SaveBytesAsImage(bytesOf(value).data(), static_cast<int32_t>(value.size()), path.c_str(), message), 1);
    EXPECT_EQ(readWholeFile(path), GetParam().written);
    EXPECT_STREQ(message, "untouched");
}

INSTANTIATE_TEST_SUITE_P(Values, SaveBytes,
                         ::testing::Values(SaveCase{"WrappedBitmap", oleHeader() + bitmapFile(301), bitmapFile(301)},
                                           SaveCase{"WithoutPBrushWrittenWhole", oleHeader(false) + bitmapFile(301),
                                                    oleHeader(false) + bitmapFile(301)},
                                           SaveCase{"PlainBitmap", bitmapFile(5), bitmapFile(5)},
                                           SaveCase{"JustTheHeader", oleHeader(), ""}, SaveCase{"Empty", "", ""},
                                           SaveCase{"ShortBinary", std::string("\0\xff\x01", 3),
                                                    std::string("\0\xff\x01", 3)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveBytesAsImage, AFileThatCannotBeCreatedGivesZeroAndAMessage) {
    const std::string path = freshFolder() + "/no/such/cell.bmp";
    char message[kMessageSize] = "";
    EXPECT_EQ(SaveBytesAsImage(reinterpret_cast<const uint8_t*>("x"), 1, path.c_str(), message), 0);
    EXPECT_STREQ(message, "failed to open temperary file.");
    // On Linux this device opens but refuses writes for lack of space, which reaches the write
    // failure apart from the open failure.
    EXPECT_EQ(SaveBytesAsImage(reinterpret_cast<const uint8_t*>("x"), 1, "/dev/full", message), 0);
    EXPECT_STREQ(message, "failed to write temperary file.");
    EXPECT_EQ(SaveBytesAsImage(nullptr, 10, path.c_str(), message), 0);
    EXPECT_EQ(SaveBytesAsImage(reinterpret_cast<const uint8_t*>("x"), -1, path.c_str(), message), 0);
    EXPECT_EQ(SaveBytesAsImage(reinterpret_cast<const uint8_t*>("x"), 1, nullptr, message), 0);
    EXPECT_EQ(SaveBytesAsImage(reinterpret_cast<const uint8_t*>("x"), 1, path.c_str(), nullptr), 0);
}

class OleBmpFile : public ::testing::Test {
protected:
    // Rewrites path_ before each conversion, so one test can try several contents in turn.
    // message_ is not reset between calls.
    int32_t convert(const std::string& content) {
        writeWholeFile(path_, content);
        return OleBmpToBmp(path_.c_str(), message_);
    }
    std::string folder_ = freshFolder();
    // Built from folder_, which must therefore be declared first.
    std::string path_ = folder_ + "/picture.bmp";
    char message_[kMessageSize] = "";
};

TEST_F(OleBmpFile, AWrappedBitmapFileLosesItsHeaderInPlace) {
    // About 50,000 bytes of picture: copied in more than one piece.
    const std::string picture = bitmapFile(16648);
    ASSERT_GT(picture.size(), vumo::kOleBitmapCopyBufferSize);
    EXPECT_EQ(convert(oleHeader() + picture), 1);
    EXPECT_EQ(readWholeFile(path_), picture);
    // The conversion's temporary file, named by adding "2" to the path, must be gone after
    // success.
    EXPECT_FALSE(std::filesystem::exists(path_ + "2"));
    EXPECT_STREQ(message_, "");
    EXPECT_EQ(OleBmpToBmp(path_.c_str(), message_), 0) << "a plain bitmap now";
}

TEST_F(OleBmpFile, OtherFilesAreLeftUnchanged) {
    // The 60-byte piece ends inside PBrush, which starts at byte 58 of the full header.
    for (const std::string& content : {bitmapFile(10), std::string(), oleHeader(false) + bitmapFile(10),
                                       oleHeader().substr(0, 60), std::string("GIF89a")}) {
        EXPECT_EQ(convert(content), 0);
        EXPECT_EQ(readWholeFile(path_), content);
        EXPECT_STREQ(message_, "");
    }
    // A header with nothing after it still counts as wrapped and leaves an empty file.
    EXPECT_EQ(convert(oleHeader()), 1);
    EXPECT_EQ(readWholeFile(path_), "");
}

TEST_F(OleBmpFile, FailuresLeaveTheFileAndGiveMinusOneWithAMessage) {
    EXPECT_EQ(OleBmpToBmp((folder_ + "/missing.bmp").c_str(), message_), -1);
    EXPECT_STREQ(message_, "failed to open file.");
    EXPECT_EQ(OleBmpToBmp(folder_.c_str(), message_), -1) << "a folder";

    // A file of the user's that bears the twin's name is never overwritten.
    const std::string wrapped = oleHeader() + bitmapFile(30);
    writeWholeFile(path_ + "2", "the user's own file");
    EXPECT_EQ(convert(wrapped), -1);
    EXPECT_STREQ(message_, "failed to open temperary file.");
    EXPECT_EQ(readWholeFile(path_), wrapped);
    EXPECT_EQ(readWholeFile(path_ + "2"), "the user's own file");
    EXPECT_EQ(OleBmpToBmp(nullptr, message_), -1);
}

TEST_F(OleBmpFile, LongPathsWork) {
    const std::string deep = folder_ + "/" + std::string(100, 'd');
    std::filesystem::create_directories(deep);
    path_ = deep + "/" + std::string(120, 'p') + ".bmp";
    EXPECT_EQ(convert(oleHeader() + bitmapFile(3)), 1);
    EXPECT_EQ(readWholeFile(path_), bitmapFile(3));
}

}  // namespace
