/*
 * Checks how text is scrambled: a byte is first rotated right by a digit of one key and then XORed
 * with a byte of the other, and both keys start over when they run out. Unscrambling with the same
 * pair of keys gives the text back. The last test covers the keys themselves, which have defaults
 * that environment settings replace one by one.
 */
#include "zelk/text_scrambler.h"
#include "private_odbc_ini.h"
#include "zelk/scramble_keys.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using tarnwick::testing::ScopedEnv;

std::string everyByte() {
    std::string text;
    for (int c = 0; c < 256; ++c) text.push_back(static_cast<char>(c));
    return text;
}

TEST(TextScrambler, EveryByteRoundTripsWithBothKeyPairs) {
    // The second run leaves out the first 7 bytes, so a value c from 7 up stands at c and at 249 +
    // c. With default key lengths of 7, 11 and 13 it meets different key characters each time.
    const std::string text = everyByte() + everyByte().substr(7);
    for (const auto& keys : {zelk::WorkspaceScrambleKeys(), zelk::UserStoreScrambleKeys()}) {
        const std::string scrambled = zelk::ScrambleText(text, keys.digitKey, keys.textKey);
        EXPECT_EQ(scrambled.size(), text.size());
        EXPECT_NE(scrambled, text);
        EXPECT_EQ(zelk::UnscrambleText(scrambled, keys.digitKey, keys.textKey), text);
        for (int c = 0; c < 256; ++c) {
            std::string one(1, static_cast<char>(c));
            EXPECT_EQ(
                zelk::UnscrambleText(zelk::ScrambleText(one, keys.digitKey, keys.textKey), keys.digitKey, keys.textKey),
                one);
        }
    }
}

TEST(TextScrambler, DigitKeyRotatesRightByItsDigits) {
    // The byte 3 is 00000011; turned right by one, its lowest bit comes back at the top and gives
    // 10000001, or 0x81. A turn by 8 changes nothing.
    struct Case {
        unsigned char in;
        std::string key;
        unsigned char out;
    } cases[] = {
        {3, "1", 0x81},    {128, "1", 64},    {0xA5, "8", 0xA5},
        {0xA5, "0", 0xA5}, {0x01, "3", 0x20}, {0x01, "9", 0x80},  // 9 is a full turn and one more
        {0x01, "/", 0x01},                                        // a key character below "0" counts as 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<unsigned char>(zelk::RotateByDigitKey(std::string(1, static_cast<char>(c.in)), c.key)[0]),
                  c.out)
            << int(c.in) << " by " << c.key;
    // The key starts over at the third byte: 3 turned by 1 is 0x81, by 2 is 0xC0, then by 1 again.
    EXPECT_EQ(zelk::RotateByDigitKey("\x03\x03\x03", "12"), "\x81\xC0\x81");
    EXPECT_EQ(zelk::UnrotateByDigitKey("\x81\xC0\x81", "12"), "\x03\x03\x03");
}

// The second A is also rotated by 1, as the digit key has one digit, but meets C (0x43): 0xA0 XOR
// 0x43 is 0xE3.
TEST(TextScrambler, ScrambleRotatesThenXorsWithCyclingKeys) {
    // "A" (0x41) rotated right by 1 is 0xA0; XOR "B" (0x42) gives 0xE2.
    EXPECT_EQ(zelk::ScrambleText("AA", "1", "BC"), "\xE2\xE3");
    EXPECT_EQ(zelk::XorWithTextKey("abc", ""), "abc");
    EXPECT_EQ(zelk::ScrambleText("abc", "", ""), "abc");
}

// Characters are passed as unsigned char, because isdigit and isalnum are undefined for negative
// values. An empty text fails, so a key that is missing cannot pass.
bool allOf(const std::string& text, int (*test)(int)) {
    for (unsigned char c : text)
        if (!test(c)) return false;
    return !text.empty();
}

TEST(ScrambleKeys, DefaultsHaveTheirFormsAndSettingsReplaceThem) {
    ScopedEnv env;
    for (const char* name : {"TARNWICK_WORKSPACE_DIGIT_KEY", "TARNWICK_WORKSPACE_TEXT_KEY",
                             "TARNWICK_USERSTORE_DIGIT_KEY", "TARNWICK_USERSTORE_TEXT_KEY"})
        env.set(name, std::nullopt);
    auto workspace = zelk::WorkspaceScrambleKeys();
    auto users = zelk::UserStoreScrambleKeys();
    EXPECT_EQ(workspace.digitKey.size(), 11u);
    EXPECT_EQ(users.digitKey.size(), 7u);
    EXPECT_EQ(workspace.textKey.size(), 13u);
    EXPECT_EQ(users.textKey.size(), 13u);
    EXPECT_TRUE(allOf(workspace.digitKey, isdigit) && allOf(users.digitKey, isdigit));
    EXPECT_TRUE(allOf(workspace.textKey, isalnum) && allOf(users.textKey, isalnum));
    EXPECT_NE(workspace.textKey, users.textKey);

    env.set("TARNWICK_WORKSPACE_DIGIT_KEY", std::string("12345678901"))
        .set("TARNWICK_USERSTORE_TEXT_KEY", std::string("abcdefghijklm"));
    EXPECT_EQ(zelk::WorkspaceScrambleKeys().digitKey, "12345678901");
    // Replacing the digit key must leave its partner at the default.
    EXPECT_EQ(zelk::WorkspaceScrambleKeys().textKey, workspace.textKey);
    EXPECT_EQ(zelk::UserStoreScrambleKeys().textKey, "abcdefghijklm");
}

}  // namespace
