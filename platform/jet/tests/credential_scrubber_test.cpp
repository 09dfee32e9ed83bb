/*
 * Checks which parts of a connection string count as secrets, and that they are masked in
 * messages.
 */
#include "credential_scrubber.h"

#include <gtest/gtest.h>

namespace {

TEST(CredentialScrubber, BracedPasswordsAreMaskedWhole) {
    // Inside braces a semicolon does not end the value and a doubled closing brace stands for one.
    const std::string connect = "DSN=pg;UID=tarn;PWD={se}}cr;et}";
    EXPECT_EQ(jet::scrubSecrets("login of tarn with se}cr;et failed", connect), "login of *** with *** failed");
    EXPECT_EQ(jet::secretsOf(connect), (std::vector<std::string>{"tarn", "se}cr;et"}));
}

TEST(CredentialScrubber, MalformedStringsStillGiveTheirSecrets) {
    // A repeated key gives both values, and a brace left open runs to the end.
    EXPECT_EQ(jet::secretsOf("junk;PWD=a;PWD={b"), (std::vector<std::string>{"a", "b"}));
    // Text after the closing quote is dropped, and a key without a value adds nothing.
    EXPECT_EQ(jet::secretsOf("PWD='x'y;UID"), (std::vector<std::string>{"x"}));
}

}  // namespace
