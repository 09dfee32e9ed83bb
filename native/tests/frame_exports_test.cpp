// Settings, the trace hook, Mimiz and PointerToLong.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vumo/vumo.h"

namespace {

// Calls the small exports directly and compares results, buffers and return values. Settings live
// in the library between calls and between tests, so a test stores the value it wants to read
// back. This helper allocates one byte more than the room it is given and checks that GetSetting
// leaves that byte alone.
std::string setting(const char* name, size_t room) {
    std::vector<char> buffer(room + 1, '#');
    EXPECT_EQ(GetSetting(name, buffer.data()), 0);
    EXPECT_EQ(buffer.back(), '#') << "GetSetting wrote past " << room << " bytes";
    return buffer.data();
}

TEST(Settings, NamesAreMatchedWithoutRegardToCase) {
    EXPECT_EQ(PassSetting("tempdir", "/tmp/Tarnwick-user/"), 0);
    EXPECT_EQ(setting("TEMPDIR", 100), "/tmp/Tarnwick-user/");
    EXPECT_EQ(PassSetting("ROOTDIR", "/home/user/.local/share/tarnwick"), 0);
    EXPECT_EQ(setting("RootDir", 600), "/home/user/.local/share/tarnwick");
}

TEST(Settings, UnknownNamesAreIgnored) {
    EXPECT_EQ(PassSetting("LogDir", "/x"), 0);
    EXPECT_EQ(setting("LogDir", 16), "");
    EXPECT_EQ(PassSetting(nullptr, "/x"), 0);
    EXPECT_EQ(setting(nullptr, 16), "");
    // A null target is accepted just like an unknown name: the result is 0.
    EXPECT_EQ(GetSetting("TempDir", nullptr), 0);
}

// The limits include the terminator: TempDir takes at most 99 characters for a buffer of 100
// bytes, RootDir 599 for 600. A longer value is dropped whole and not cut, the earlier one stays,
// and PassSetting still returns 0, so the caller cannot tell from the result.
TEST(Settings, AValueTheCallersBufferCannotHoldIsRefused) {
    PassSetting("TempDir", "/tmp/kept/");
    EXPECT_EQ(PassSetting("TempDir", std::string(100, 'x').c_str()), 0);
    EXPECT_EQ(setting("TempDir", 100), "/tmp/kept/");
    const std::string longest(99, 'y');
    PassSetting("TempDir", longest.c_str());
    EXPECT_EQ(setting("TempDir", 100), longest);
    const std::string longestRoot(599, 'r');
    PassSetting("RootDir", longestRoot.c_str());
    EXPECT_EQ(setting("RootDir", 600), longestRoot);
    PassSetting("RootDir", std::string(600, 's').c_str());
    EXPECT_EQ(setting("RootDir", 600), longestRoot);
    // Null clears the setting, unlike a value that is too long.
    PassSetting("TempDir", nullptr);
    EXPECT_EQ(setting("TempDir", 100), "");
}

TEST(DebugPrint, WritesNothingAndGivesOne) {
    EXPECT_EQ(DebugPrint("trace"), 1);
    EXPECT_EQ(DebugPrint(nullptr), 1);
}

TEST(Mimiz, TwiceWithTheSameKeyRestoresTheBuffer) {
    uint8_t bytes[] = {0, 1, 2, 0x7f, 0x80, 0xff, 'a', 'Z'};
    const std::vector<uint8_t> original(std::begin(bytes), std::end(bytes));
    // The result is the length passed in, here 8.
    EXPECT_EQ(Mimiz(bytes, sizeof bytes, "Key!"), 8);
    EXPECT_NE(std::vector<uint8_t>(std::begin(bytes), std::end(bytes)), original);
    Mimiz(bytes, sizeof bytes, "Key!");
    EXPECT_EQ(std::vector<uint8_t>(std::begin(bytes), std::end(bytes)), original);
}

TEST(Mimiz, ScramblesWithOneMaskMadeOfTheKey) {
    uint8_t bytes[] = {0x00, 0x0f};
    Mimiz(bytes, 2, "AB");  // (0x41-64) ^ (0x42-64) = 1 ^ 2 = 3
    EXPECT_EQ(bytes[0], 0x03);
    // 0x0f ^ 0x03 = 0x0c. Using the key's letters in turn would give 0x0f ^ 2 = 0x0d instead.
    EXPECT_EQ(bytes[1], 0x0c);
}

TEST(Mimiz, NeutralKeysAndLengthsChangeNothing) {
    uint8_t bytes[] = {10, 20, 30};
    // "@" is 0x40, which is 64, so each letter adds 0 to the mask and the bytes stay as they are.
    EXPECT_EQ(Mimiz(bytes, 3, "@@@"), 3);
    EXPECT_EQ(Mimiz(bytes, 3, ""), 3);
    EXPECT_EQ(Mimiz(bytes, 0, "xyz"), 0);
    // A negative length is returned unchanged and no byte is touched.
    EXPECT_EQ(Mimiz(bytes, -4, "xyz"), -4);
    EXPECT_EQ(Mimiz(bytes, 3, nullptr), 3);
    EXPECT_EQ(Mimiz(nullptr, 3, "xyz"), 3);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 20);
    EXPECT_EQ(bytes[2], 30);
}

TEST(PointerToLong, GivesTheLowHalfOfTheAddress) {
    char buffer[4] = {};
    const uintptr_t address = reinterpret_cast<uintptr_t>(buffer);
    // Compared as unsigned, because an address with bit 31 set comes back as a negative number.
    EXPECT_EQ(static_cast<uint32_t>(PointerToLong(buffer)), static_cast<uint32_t>(address & 0xffffffffu));
    EXPECT_EQ(PointerToLong(nullptr), 0);
}

}  // namespace
