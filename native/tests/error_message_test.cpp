// Error texts: the table of codes, "$" arguments, caller buffers down to one byte.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver_failures.h"
#include "text_copy.h"
#include "vumo/vumo.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// Checks the way from a raised error to the text a caller reads. raiseWithArgument makes the
// library remember an argument for a code and swallows the exception, then GetLastErrorMsg or
// renderErrorText puts that argument in the place of "$" in the code's template. The remembered
// arguments outlive a single test, so a test that depends on one raises it first. The last tests
// follow a failed driver call from odbc::check to the raised or reported result, and pin down the
// bounded copy and the text that joins a number with a place.
void raiseWithArgument(ErrorCode code, const std::string& argument) {
    try {
        raiseError(code, argument);
    } catch (const VumoError& error) {
        EXPECT_EQ(error.code(), codeValue(code));
    }
}

// One rendering: size is both the room allocated and the size passed to the export. The text is
// compared just when size is positive, so in the rows with size 0 or -3 it has no effect.
struct MessageCase {
    int32_t code;
    const char* argument;  // raised with this argument first, unless null
    int16_t size;
    int32_t result;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MessageCase.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << "code " << c.code << " size " << c.size; }

class ErrorMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ErrorMessageTest, RendersTheCodeIntoTheBuffer) {
    const MessageCase& c = GetParam();
    // Rendering receives a code but no argument, so the argument has to be raised beforehand. The
    // rows with a null argument use texts without "$" or codes that have no text.
    if (c.argument) raiseWithArgument(static_cast<ErrorCode>(c.code), c.argument);
    // A guard byte past the given size must stay untouched.
    std::vector<char> storage(static_cast<size_t>(c.size > 0 ? c.size : 0) + 1, '#');
    char* buffer = storage.data();
    // A cut text still counts as success: with size 10, "Too many connections." gives the 9
    // characters "Too many " plus the terminator, and the result stays 0.
    EXPECT_EQ(GetLastErrorMsg(-1, -1, c.code, &buffer, c.size), c.result);
    // With size 0 or less the storage is just the guard byte "#", with no terminator behind it, so
    // reading it as a string would run past the end.
    if (c.size > 0) {
        EXPECT_STREQ(buffer, c.text);
    }
    EXPECT_EQ(storage.back(), '#');
}

// The rows cover the borders of the table: 0 and the positive 5 give an empty text with result 0,
// while -36 and -1000 lie below the last code, -35, and give -15. An empty argument simply removes
// the "$", which leaves the blank at the end of "Bad conversion from ".
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorMessageTest,
    ::testing::Values(
        MessageCase{0, nullptr, 64, 0, ""}, MessageCase{5, nullptr, 64, 0, ""},
        MessageCase{-1, nullptr, 64, 0, "Invalid handle."}, MessageCase{-2, nullptr, 64, 0, "Too many connections."},
        MessageCase{-2, nullptr, 10, 0, "Too many "}, MessageCase{-2, nullptr, 1, 0, ""},
        MessageCase{-2, nullptr, 0, 0, ""}, MessageCase{-2, nullptr, -3, 0, ""},
        MessageCase{-12, "7 in BindCol", 64, 0, "Unknown data type 7 in BindCol."},
        MessageCase{-17, "/tmp/x/VUMO_01_00_01.XML", 64, 0, "Cannot create file /tmp/x/VUMO_01_00_01.XML."},
        MessageCase{-17, "/tmp/a.XML", 12, 0, "Cannot crea"}, MessageCase{-20, "", 64, 0, "Bad conversion from "},
        MessageCase{-22, nullptr, 256, 0, "Do not include LongVarChar/LongVarBinary field in regular query."},
        MessageCase{-28, nullptr, 64, 0, "SQL_NO_DATA"},
        MessageCase{-34, "page.html", 64, 0, "Unbalanced tag in file page.html"},
        MessageCase{-35, nullptr, 64, 0, "Too many files opened"}, MessageCase{-36, nullptr, 64, -15, ""},
        MessageCase{-1000, nullptr, 64, -15, ""}));

// The position in this list is the negated code: -12 is found at index 12, "Unknown data type $.".
// A new text therefore belongs at the end, together with a new size and lower bound below.
TEST(ErrorMessage, EveryCodeOfTheTableHasItsText) {
    const std::vector<std::string> expected = {"",
                                               "Invalid handle.",
                                               "Too many connections.",
                                               "Too many query objects.",
                                               "Invalid connection string.",
                                               "SQL error",
                                               "Connection $ does not support parameter array in reading",
                                               "Connection $ does not support parameter array in writing",
                                               "$ is not a valid parameterized query.",
                                               "$ is not a valid parameter number.",
                                               "Binding of parameter $ is done already.",
                                               "Invalid size of parameter array",
                                               "Unknown data type $.",
                                               "Parameter binding is not complete.",
                                               "It is not allowed to enlarge the size of parameter array.",
                                               "Internal error.",
                                               "Bad parameter count.",
                                               "Cannot create file $.",
                                               "Cannot write to file $.",
                                               "Data type $ is not supported yet.",
                                               "Bad conversion from $",
                                               "Failed to allocate memory.",
                                               "Do not include LongVarChar/LongVarBinary field in regular query.",
                                               "Cannot get information on column $.",
                                               "Database $ does not support parameter binding.",
                                               "Database $ does not support prepared query.",
                                               "Invalid data type for column binding.",
                                               "Invalid data type for parameter binding.",
                                               "SQL_NO_DATA",
                                               "Cannot open file $",
                                               "Cannot read file $",
                                               "Cannot write file $",
                                               "File $ not opened",
                                               "Cannot close file $",
                                               "Unbalanced tag in file $",
                                               "Too many files opened"};
    // Has to stop the test on failure, because the loop reads up to index 35 and a shorter list
    // would be read past its end.
    ASSERT_EQ(expected.size(), 36u);
    for (int32_t code = 0; code >= -35; --code) EXPECT_EQ(errorTemplate(code), expected[static_cast<size_t>(-code)]);
}

// Arguments are kept per code: raising -17 in between leaves the one of -12 alone. An empty
// argument is stored like any other, so it replaces "99 in BindCol" and does not bring the older
// text back.
TEST(ErrorMessage, AnArgumentStaysUntilTheSameCodeIsRaisedAgain) {
    raiseWithArgument(ErrorCode::UnknownDataType, "99 in BindCol");
    raiseWithArgument(ErrorCode::CannotCreateFile, "other");
    EXPECT_EQ(renderErrorText(-12), "Unknown data type 99 in BindCol.");
    raiseWithArgument(ErrorCode::UnknownDataType, "");
    EXPECT_EQ(renderErrorText(-12), "Unknown data type .");
}

TEST(ErrorMessage, ALongArgumentIsKeptWhole) {
    // The path is 11 + 200 + 18 = 229 bytes long. renderErrorText returns a string, so no caller's
    // buffer can be the cause of a cut here.
    const std::string path = "/home/user/" + std::string(200, 'd') + "/VUMO_01_02_03.XML";
    raiseWithArgument(ErrorCode::CannotCreateFile, path);
    EXPECT_EQ(renderErrorText(-17), "Cannot create file " + path + ".");
}

TEST(ErrorMessage, NullBufferReferencesAreHarmless) {
    // Two different nulls: first no pointer to a buffer at all, then a valid pointer to a null
    // buffer. Both count as success with nothing written.
    EXPECT_EQ(GetLastErrorMsg(-1, -1, -2, nullptr, 64), 0);
    char* none = nullptr;
    EXPECT_EQ(GetLastErrorMsg(-1, -1, -2, &none, 64), 0);
}

// Code -5 has no fixed text to fall back on here: with these pairs of numbers the export returns
// -1. The array starts uninitialised, so the empty string at the end has to come from the calls
// themselves.
TEST(ErrorMessage, SqlErrorNeedsAnOpenConnectionOrStatement) {
    char text[64];
    char* buffer = text;
    EXPECT_EQ(GetLastErrorMsg(7, -1, -5, &buffer, sizeof text), -1);
    EXPECT_EQ(GetLastErrorMsg(50, -1, -5, &buffer, sizeof text), -1);
    EXPECT_EQ(GetLastErrorMsg(-2, 0, -5, &buffer, sizeof text), -1);
    EXPECT_STREQ(text, "");
}

// The shared check passes every result but a failure; a failure reaches the library's two
// reports: raised as -5 with the message in both texts, or reported as SQL_ERROR.
TEST(OdbcCheck, PassingResultsAndFailures) {
    std::string first = "old", second;
    // The catch branch returns no value, so the lambda relies on raiseDriverFailure leaving by an
    // exception. Both strings are handed over by address and receive the same message.
    auto raising = [&](SQLRETURN rc) {
        try {
            return odbc::check(rc, SQL_HANDLE_STMT, SQL_NULL_HSTMT, "SQLExecute");
        } catch (const odbc::Error& failure) {
            raiseDriverFailure(failure, {}, {&first, &second});
        }
    };
    for (SQLRETURN passing : {SQL_SUCCESS, SQL_NO_DATA, SQL_NEED_DATA, SQL_SUCCESS_WITH_INFO}) {
        EXPECT_EQ(raising(passing), passing);
        EXPECT_EQ(checkReporting(passing, "SQLExecute", {}, nullptr), passing);
    }
    // Passing results must not clear or overwrite an earlier message.
    EXPECT_EQ(first, "old");
    // Both failures must raise -5. The texts are compared after the loop, so they are those of the
    // last round, SQL_INVALID_HANDLE.
    for (SQLRETURN failure : {SQL_ERROR, SQL_INVALID_HANDLE}) {
        try {
            raising(failure);
            ADD_FAILURE() << "result " << failure << " must raise";
        } catch (const VumoError& error) {
            EXPECT_EQ(error.code(), -5);
        }
    }
    EXPECT_EQ(first, "Invalid handle.");
    EXPECT_EQ(second, first);
    std::string message;
    // The reporting variant folds the failure into SQL_ERROR: SQL_INVALID_HANDLE is -2 going in,
    // and -1 comes out.
    EXPECT_EQ(checkReporting(SQL_INVALID_HANDLE, "SQLExecute", {}, &message), -1);
    EXPECT_EQ(message, "Invalid handle.");
}

TEST(CopyBounded, CutsFillsAndTerminates) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // Size 5 includes the terminator: four letters and a zero fill bytes 0 to 4, and byte 5 must
    // still hold "#".
    copyBounded(buffer, "abcdefg", 5);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(buffer[5], '#');
    copyBounded(buffer, "ab", 5);
    // The unused rest is filled with zeros, not just terminated once. Both strings are built with
    // an explicit length because a plain comparison of C strings would stop at the first zero.
    EXPECT_EQ(std::string(buffer, 5), std::string("ab\0\0\0", 5));
    // Size 0 leaves no room even for a terminator, so the "a" of the previous copy has to survive.
    copyBounded(buffer, "xyz", 0);
    EXPECT_EQ(buffer[0], 'a');
}

TEST(ErrorPlaceText, JoinsNumberAndPlace) { EXPECT_EQ(errorPlaceText(-4, "BindCol"), "-4 in BindCol"); }

}  // namespace
}  // namespace vumo
