/*
 * Evaluates VBA functions as SQL expressions and compares each answer as tagged text, so that a
 * value of the wrong type fails as well as a wrong value. A table row becomes a SELECT, goes
 * through jet::rewriteJetForms and is run by jet::testing::evaluate on a database opened for that
 * row, so rows do not depend on each other. Two separate tests cover what the table cannot:
 * SQLite's own functions called without the rewrite, and a rule evaluated over several rows of a
 * table.
 */
#include <gtest/gtest.h>

#include "jet/jet_forms.h"
#include "sqlite_fixture.h"

namespace {

struct Case {
    // Placed directly after "SELECT ", so it has to be a complete expression by itself.
    const char* expression;  // as a user writes it in a rule
    // A tag and the value, as in "int:3", or plain "null". A failure is an expected answer too,
    // written as "error:", the function's name and the message.
    const char* expected;
};

class VbaFunctionTest : public ::testing::TestWithParam<Case> {};

TEST_P(VbaFunctionTest, GivesVbaResult) {
    auto db = jet::testing::openDatabase();
    const Case& c = GetParam();
    // The whole statement is rewritten, not the bare expression, so SELECT goes in front first.
    const std::string sql = jet::rewriteJetForms(std::string("SELECT ") + c.expression);
    EXPECT_EQ(jet::testing::evaluate(db.get(), sql), c.expected) << c.expression;
}

// Null has two outcomes: Len(NULL) passes it on, while conversions such as CStr(NULL), and a Null
// position or count, raise an error. Date numbers count days from 1899-12-30 with the time as the
// fraction, so 45000.5 is noon on 2023-03-15 and a time alone falls in 1899. Below zero the
// fraction still counts forward: -1.25 is day -1, the 29th, at 0.25 of a day, 06:00. Weekday
// counts from Sunday unless told otherwise; with 2 it starts on Monday, which makes Sunday 7.
const Case kCases[] = {
    // IsNull
    {"IsNull(NULL)", "int:1"},
    {"IsNull('')", "int:0"},
    {"isnull (0)", "int:0"},
    {"IsNull(NULL) = TRUE", "int:1"},
    // Len
    {"Len('abc')", "int:3"},
    {"Len(NULL)", "null"},
    {"Len('')", "int:0"},
    {"Len(12345)", "int:5"},
    {"Len('äöü')", "int:3"},
    // Mid
    {"Mid('abcdef', 2, 3)", "text:bcd"},
    {"Mid('abcdef', 4)", "text:def"},
    {"Mid('abc', 5)", "text:"},
    {"Mid(NULL, 1, 2)", "null"},
    {"Mid('abc', 0, 1)", "error:Mid: Invalid procedure call or argument"},
    {"Mid('abc', NULL)", "error:Mid: Invalid use of Null"},
    {"Mid('häßlich', 2, 2)", "text:äß"},
    // Left and Right
    {"Left('abcdef', 2)", "text:ab"},
    {"Left('ab', 5)", "text:ab"},
    {"Left(NULL, 2)", "null"},
    {"Left('abc', -1)", "error:Left: Invalid procedure call or argument"},
    {"Right('abcdef', 2)", "text:ef"},
    {"Right('ab', 5)", "text:ab"},
    {"Right(NULL, 1)", "null"},
    {"Right('abc', NULL)", "error:Right: Invalid use of Null"},
    // UCase, LCase, Trim
    {"UCase('aBc1')", "text:ABC1"},
    {"UCase(NULL)", "null"},
    {"LCase('AbC')", "text:abc"},
    {"LCase(NULL)", "null"},
    {"Trim('  a b  ')", "text:a b"},
    {"Trim(NULL)", "null"},
    {"Trim(char(9) || 'x')", "text:\tx"},
    // CStr
    {"CStr(12)", "text:12"},
    {"CStr(1.5)", "text:1.5"},
    {"CStr(0.1 + 0.2)", "text:0.3"},
    {"CStr(1e20)", "text:1E+20"},
    {"CStr('x')", "text:x"},
    {"CStr(NULL)", "error:CStr: Invalid use of Null"},
    // CDbl
    {"CDbl('1.25')", "real:1.25"},
    {"CDbl(' 2 ')", "real:2"},
    {"CDbl('&H10')", "real:16"},
    {"CDbl(3)", "real:3"},
    {"CDbl('abc')", "error:CDbl: Type mismatch"},
    {"CDbl(NULL)", "error:CDbl: Invalid use of Null"},
    {"CDbl('1,5')", "error:CDbl: Type mismatch"},
    // CLng: halves go to the even neighbour
    {"CLng(2.5)", "int:2"},
    {"CLng(3.5)", "int:4"},
    {"CLng(-2.5)", "int:-2"},
    {"CLng('7.6')", "int:8"},
    {"CLng(3000000000)", "error:CLng: Overflow"},
    {"CLng(NULL)", "error:CLng: Invalid use of Null"},
    {"CLng('x')", "error:CLng: Type mismatch"},
    // CDate and IsDate
    {"CDate('2024-02-29')", "text:2024-02-29"},
    {"CDate('2024-02-29 13:05:09')", "text:2024-02-29 13:05:09"},
    {"CDate('2024-02-29T00:00:00')", "text:2024-02-29"},
    {"CDate('10:30')", "text:10:30:00"},
    {"CDate('2:15 PM')", "text:14:15:00"},
    {"CDate(45000)", "text:2023-03-15"},
    {"CDate(45000.5)", "text:2023-03-15 12:00:00"},
    {"CDate(0.25)", "text:06:00:00"},
    {"CDate('2023-02-29')", "error:CDate: Type mismatch"},
    {"CDate('tomorrow')", "error:CDate: Type mismatch"},
    {"CDate(NULL)", "error:CDate: Invalid use of Null"},
    {"IsDate('2024-01-31')", "int:1"},
    {"IsDate('2024-01-32')", "int:0"},
    {"IsDate(NULL)", "int:0"},
    {"IsDate(45000)", "int:0"},
    {"IsDate('23:59:59')", "int:1"},
    // date parts
    {"Year('2024-03-05 06:07:08')", "int:2024"},
    {"Month('2024-03-05 06:07:08')", "int:3"},
    {"Day('2024-03-05 06:07:08')", "int:5"},
    {"Hour('2024-03-05 06:07:08')", "int:6"},
    {"Minute('2024-03-05 06:07:08')", "int:7"},
    {"Second('2024-03-05 06:07:08')", "int:8"},
    {"Year('10:00')", "int:1899"},
    {"Year(NULL)", "null"},
    {"Month(NULL)", "null"},
    {"Second(NULL)", "null"},
    {"Day('x')", "error:Day: Type mismatch"},
    {"Year(1)", "int:1899"},
    {"Day(-1.25)", "int:29"},
    {"Hour(-1.25)", "int:6"},
    // Weekday: 2024-03-03 was a Sunday
    {"Weekday('2024-03-03')", "int:1"},
    {"Weekday('2024-03-09')", "int:7"},
    {"Weekday('2024-03-03', 2)", "int:7"},
    {"Weekday(NULL)", "null"},
    {"Weekday('2024-03-03', 9)", "error:Weekday: Invalid procedure call or argument"},
    // InStr
    {"InStr('abcabc', 'c')", "int:3"},
    {"InStr(4, 'abcabc', 'c')", "int:6"},
    {"InStr('abc', 'B')", "int:2"},
    {"InStr(1, 'abc', 'B', 0)", "int:0"},
    {"InStr('abc', '')", "int:1"},
    {"InStr('abc', 'x')", "int:0"},
    {"InStr(NULL, 'a')", "null"},
    {"InStr('a', NULL)", "null"},
    {"InStr(9, 'abc', 'a')", "int:0"},
    {"InStr(0, 'abc', 'a')", "error:InStr: Invalid procedure call or argument"},
    {"InStr(NULL, 'abc', 'a')", "error:InStr: Invalid use of Null"},
    {"InStr('ääb', 'b')", "int:3"},
    // IIf and Nz
    {"IIf(1 > 0, 'yes', 'no')", "text:yes"},
    {"IIf(NULL, 'yes', 'no')", "text:no"},
    {"IIf('True', 1, 2)", "int:1"},
    {"IIf('abc', 1, 2)", "error:IIf: Type mismatch"},
    {"IIf(0, 1, NULL)", "null"},
    {"Nz(NULL, 5)", "int:5"},
    {"Nz(NULL)", "text:"},
    {"Nz('a', 'b')", "text:a"},
    // Now, Date and Time have the shapes of their texts
    {"length(Now()) = 19 AND Now() LIKE '____-__-__ __:__:__'", "int:1"},
    {"Date() LIKE '____-__-__'", "int:1"},
    {"Time() LIKE '__:__:__'", "int:1"},
    {"Year(Date()) >= 2024", "int:1"},
};

// Each table entry becomes a test of its own, so one failing expression does not hide the others.
INSTANTIATE_TEST_SUITE_P(Functions, VbaFunctionTest, ::testing::ValuesIn(kCases));

// SQLite tells functions apart by name and number of arguments, so a one-argument Trim can stand
// beside its own two-argument trim. These statements skip the rewrite and reach SQLite as written.
TEST(VbaFunctions, SqliteFormsWithOtherArgumentCountsStaySqlites) {
    auto db = jet::testing::openDatabase();
    EXPECT_EQ(jet::testing::evaluate(db.get(), "SELECT date('2024-01-31', '+1 day')"), "text:2024-02-01");
    EXPECT_EQ(jet::testing::evaluate(db.get(), "SELECT trim('xxaxx', 'x')"), "text:a");
}

// A rule must give 1 or 0 for each row, even where a column is NULL, and never NULL itself.
TEST(VbaFunctions, RuleColumnOfTheValidationQueryIsTrueOrFalse) {
    auto db = jet::testing::openDatabase();
    // One row for each outcome: a name short enough, a missing name and one that is too long.
    jet::testing::exec(
        db.get(), "CREATE TABLE t(id INTEGER, name TEXT); INSERT INTO t VALUES (1, 'ab'), (2, NULL), (3, 'abcdef')");
    // For id 2, Len(name) <= 3 is NULL, but NOT IsNull(name) is false, and NULL AND false is
    // false, so IIF takes its last argument. ORDER BY keeps the row order fixed for the text
    // comparison.
    const std::string sql = jet::rewriteJetForms(
        "SELECT id, IIF(Len(name) <= 3 AND NOT IsNull(name), true, false) AS Rule1 FROM t ORDER BY id");
    // Columns are joined by "|" and rows by a line break: 'ab' has length 2 and passes, 'abcdef'
    // has length 6 and fails.
    EXPECT_EQ(jet::testing::rowsOf(db.get(), sql), "1|1\n2|0\n3|0");
}

}  // namespace
