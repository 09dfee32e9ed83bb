/*
 * Pins down how a typed text becomes an SQL literal, from the field description and the database
 * name to the finished text or the error raised. Two parameterised suites run SqlLiteral over
 * accepted and refused values; the plain tests then take its building blocks one at a time: the
 * value checks, the database kind, the locale pattern, the date literal and the type name. A
 * change to a type class or a date form should show up both in a table row and in the test of the
 * block behind it.
 */
#include "records/value_literals.h"

#include "automation/engine_error.h"
#include "automation/vb_date.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// One row of the table: the inputs of SqlLiteral and the exact text expected. The field name is
// left out because it appears only in errors.
struct LiteralCase {
    const char* value;
    const char* description;
    const char* dbmsName;
    const char* literal;
};

class SqlLiteralTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(SqlLiteralTest, WritesTheValueForItsTypeAndDatabase) {
    const LiteralCase& c = GetParam();
    EXPECT_EQ(SqlLiteral(automation::Variant(c.value), c.description, "F", c.dbmsName), c.literal)
        << c.value << " / " << c.description << " / " << c.dbmsName;
}

// Each row takes the type from the word after the colon and the date form from the database name.
// "StartDate: Integer" with 100000 thus stays a plain number, and "Qty: Integer" with an empty
// text gives NULL before its type is looked at. A date without a time shows the difference between
// databases best: ACCESS adds 00:00:00, Oracle wraps it in TO_DATE, the others here write the date
// alone.
INSTANTIATE_TEST_SUITE_P(
    TypeClassesAndDatabases, SqlLiteralTest,
    ::testing::Values(
        // text: quoted, quotes doubled; blanks are a value; an empty text is NULL in any type
        LiteralCase{"O'Brien", "Name: VarChar(40) NULLABLE", "PostgreSQL", "'O''Brien'"},
        LiteralCase{"   ", "Name: VarChar(40)", "ACCESS", "'   '"},
        LiteralCase{"", "Name: VarChar(40)", "ACCESS", "NULL"},
        LiteralCase{"", "Qty: Integer", "Oracle", "NULL"},
        LiteralCase{"a'b", "Memo: LongVarWChar(1000)", "MariaDB", "'a''b'"},
        LiteralCase{"x", "C: WChar(1)", "Microsoft SQL Server", "'x'"},
        // GUIDs are quoted like text
        LiteralCase{"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "G: GUID", "Microsoft SQL Server",
                    "'{6F9619FF-8B86-D011-B42D-00C04FC964FF}'"},
        // binary: the hexadecimal digits the grid shows, as a binary literal of the database
        LiteralCase{"00ff41", "B: VarBinary(16)", "SQLite", "X'00FF41'"},
        LiteralCase{"00FF41", "B: Binary(3)", "MariaDB", "X'00FF41'"},
        LiteralCase{"00ff41", "B: LongVarBinary(100)", "PostgreSQL", "'\\x00FF41'::bytea"},
        // integers: written as typed; the field's name plays no part
        LiteralCase{"100000", "StartDate: Integer", "ACCESS", "100000"},
        LiteralCase{"100000", "CharCode: BigInt", "PostgreSQL", "100000"},
        LiteralCase{"-7", "N: SmallInt", "OTHERS", "-7"},
        LiteralCase{"1e3", "N: Integer", "PostgreSQL", "1e3"},
        LiteralCase{"12", "N: UnsignedSmallInt", "MariaDB", "12"},
        // numbers: written exactly as typed
        LiteralCase{"1e3", "P: Double", "PostgreSQL", "1e3"},
        LiteralCase{"-12.50", "P: Numeric NULLABLE", "ACCESS", "-12.50"},
        LiteralCase{".5", "P: Single", "MariaDB", ".5"},
        LiteralCase{"+2.5E-3", "P: Decimal", "Oracle", "+2.5E-3"},
        // other types: unchecked
        LiteralCase{"True", "B: Boolean", "ACCESS", "True"},
        LiteralCase{"12.50", "C: Currency", "Microsoft SQL Server", "12.50"},
        LiteralCase{"anything", "X: ", "PostgreSQL", "anything"},
        // dates per DBMS kind: date only, time only, date and time
        LiteralCase{"2024-03-05", "D: DBDate", "PostgreSQL", "'2024-03-05'"},
        LiteralCase{"10:20:30", "D: DBTime", "MariaDB", "'10:20:30'"},
        LiteralCase{"2024-03-05 10:20:30", "D: DBTimeStamp", "PostgreSQL", "'2024-03-05 10:20:30'"},
        LiteralCase{"2024-03-05", "D: DBTimeStamp", "ACCESS", "'2024-03-05 00:00:00'"},
        LiteralCase{"10:20:30", "D: Date", "ACCESS", "'10:20:30'"},
        LiteralCase{"2024-03-05 10:20:30", "D: Date", "ACCESS", "'2024-03-05 10:20:30'"},
        LiteralCase{"2024-03-05", "D: DBTimeStamp", "Microsoft SQL Server", "'2024-03-05'"},
        LiteralCase{"10:20:30", "D: DBTimeStamp", "Microsoft SQL Server", "'10:20:30'"},
        LiteralCase{"2024-03-05 10:20:30", "D: DBTimeStamp", "Adaptive Server Anywhere", "'2024-03-05 10:20:30'"},
        LiteralCase{"2024-03-05", "D: DBDate", "DB2/LINUXX8664", "'2024-03-05'"},
        LiteralCase{"10:20:30", "D: DBTime", "DB2/LINUXX8664", "'10.20.30'"},
        LiteralCase{"2024-03-05 10:20:30", "D: DBTimeStamp", "DB2/LINUXX8664", "'2024-03-05-10.20.30'"},
        // Oracle: one TO_DATE form with a four-digit year and the minute as MI
        LiteralCase{"2024-03-05", "D: Date", "Oracle", "TO_DATE('2024-03-05 00:00:00', 'YYYY-MM-DD HH24:MI:SS')"},
        LiteralCase{"10:20:30", "D: Date", "ORACLE", "TO_DATE('1899-12-30 10:20:30', 'YYYY-MM-DD HH24:MI:SS')"},
        LiteralCase{"2024-03-05 10:20:30", "D: DBTimeStamp", "oracle",
                    "TO_DATE('2024-03-05 10:20:30', 'YYYY-MM-DD HH24:MI:SS')"}));

// The error text stops before the field name, which the test appends, so a row also proves that
// the name ends the message.
struct InvalidCase {
    const char* value;
    const char* description;
    const char* error;
};

class InvalidValueTest : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidValueTest, RaisesTheProgramErrorNamingTheField) {
    const InvalidCase& c = GetParam();
    try {
        SqlLiteral(automation::Variant(c.value), c.description, "Qty", "PostgreSQL");
        // Reached only when no error was raised; without it an accepted bad value would pass
        // unnoticed.
        ADD_FAILURE() << c.value << " was accepted for " << c.description;
    } catch (const automation::EngineError& error) {
        // Compared as unsigned because the code has its top bit set and would be negative as a
        // signed 32-bit number.
        EXPECT_EQ(static_cast<std::uint32_t>(error.number()), 0x80040101u);
        EXPECT_EQ(error.source(), "ZELK");
        EXPECT_EQ(error.description(), std::string(c.error) + "Qty");
    }
}

// The rows fail at different points of the checks. "2,5" and "12abc" leave characters over after
// the number, "1e" has no exponent digits, and "2.5" is a number but has a fraction. Blanks are
// refused for an integer, unlike an empty text, which is NULL. "0g" has an even length but a
// letter that is no hexadecimal digit, while "abc" has an odd count of digits.
INSTANTIATE_TEST_SUITE_P(
    BadValues, InvalidValueTest,
    ::testing::Values(InvalidCase{"2.5", "Qty: SmallInt", "Error: Invalid integer in "},
                      InvalidCase{"-1", "Qty: UnsignedSmallInt", "Error: Invalid unsigned integer in "},
                      InvalidCase{"12abc", "Qty: Double", "Error: Invalid number in "},
                      // a decimal comma or a thousands separator would shift the values
                      InvalidCase{"2,5", "Qty: Double", "Error: Invalid number in "},
                      InvalidCase{"1,000", "Qty: Integer", "Error: Invalid integer in "},
                      InvalidCase{"12,50", "Qty: Currency", "Error: Invalid number in "},
                      InvalidCase{"&H10", "Qty: Integer", "Error: Invalid integer in "},
                      InvalidCase{"   ", "Qty: Integer", "Error: Invalid integer in "},
                      InvalidCase{"1e", "Qty: Numeric", "Error: Invalid number in "},
                      InvalidCase{"2024-13-40", "Qty: DBDate", "Error: Invalid date in "},
                      InvalidCase{"tomorrow", "Qty: DBTimeStamp", "Error: Invalid date in "},
                      InvalidCase{"0g", "Qty: VarBinary(4)", "Error: Invalid binary value in "},
                      InvalidCase{"abc", "Qty: Binary(4)", "Error: Invalid binary value in "}));

// A null value is answered before the description is read, so even Oracle dates and binary fields
// give the bare word.
TEST(SqlLiteral, NullIsNullInEveryType) {
    for (const char* description : {"A: VarChar(5)", "A: Integer", "A: DBDate", "A: Boolean", "A: VarBinary(2)"})
        EXPECT_EQ(SqlLiteral(automation::Variant::null(), description, "A", "Oracle"), "NULL") << description;
}

TEST(ValueChecks, NeverRaiseAndReadInvariantFormsOnly) {
    // Digits on either side of the point are enough, so "1." and ".5" pass while "." does not;
    // blanks around the number are trimmed, blanks inside it are not.
    for (const char* good : {"0", "-0", "+12", " 42 ", "99999999999999999999999", "1.", ".5", "1.5e+10", "2.0"})
        EXPECT_TRUE(IsNumberText(good)) << good;
    for (const char* bad : {"", " ", "-", ".", "1.2.3", "1 2", "1e", "e5", "0x10", "&H10", "2,5", "1e999x", "NaN"})
        EXPECT_FALSE(IsNumberText(bad)) << bad;
    // Integers are judged by value, not by spelling: 2.0 has no fraction and 1e3 is 1000.
    EXPECT_TRUE(IsIntegerText("2.0"));
    EXPECT_TRUE(IsIntegerText("1e3"));
    // A double of this size has no fractional part, so the floor test holds although the last
    // digits are rounded.
    EXPECT_TRUE(IsIntegerText("123456789012345678901234567890"));
    // Too large for a double, it is read as infinity, which is a number but not a finite integer.
    EXPECT_FALSE(IsIntegerText("1e999"));
    EXPECT_FALSE(IsIntegerText("2.5"));
    // Negative zero compares equal to zero, so the sign alone does not make a value negative.
    EXPECT_TRUE(IsUnsignedText("-0"));
    EXPECT_FALSE(IsUnsignedText("-3"));
    // 2024 is a leap year and 2023 is not, so the same day passes once and fails once.
    EXPECT_TRUE(IsDateText("2024-02-29"));
    EXPECT_TRUE(IsDateText("23:59:59"));
    EXPECT_FALSE(IsDateText("2023-02-29"));
    EXPECT_FALSE(IsDateText(""));
}

// Letter case matters for Access and SQL Server names: "access" falls through to OTHERS, and a
// date alone would then lose the 00:00:00 that the ACCESS form adds. "PostgreSQL" holds the
// letters SQL and is still not taken for SQL Server.
TEST(DbmsKind, FirstMatchingTestWins) {
    EXPECT_EQ(DbmsKindOf("ACCESS"), "ACCESS");
    EXPECT_EQ(DbmsKindOf("access"), "OTHERS");
    EXPECT_EQ(DbmsKindOf("Oracle"), "ORA");
    EXPECT_EQ(DbmsKindOf("Sybase SQL Server"), "SYBASE");
    EXPECT_EQ(DbmsKindOf("Microsoft SQL Server"), "SQL");
    EXPECT_EQ(DbmsKindOf("microsoft sql server"), "OTHERS");
    EXPECT_EQ(DbmsKindOf("DB2/NT"), "DB2");
    EXPECT_EQ(DbmsKindOf("PostgreSQL"), "OTHERS");
}

TEST(LocaleDateTimeFormats, BuildsALowerCasePatternWithATwoDigitHour) {
    EXPECT_EQ(LocaleDateTimeFormats(), "yyyy-mm-dd hh:mm:ss");
    // The weekday and its comma go, MMMM shrinks to MMM, the tt mark is dropped and the single h
    // is doubled, which turns the clock into a 24-hour one.
    EXPECT_EQ(LocaleDateTimeFormats({"dddd, MMMM dd, yyyy", "h:mm:ss tt"}), "mmm dd, yyyy hh:mm:ss");
    EXPECT_EQ(LocaleDateTimeFormats({"dd.MM.yyyy", "HH:mm:ss"}), "dd.mm.yyyy hh:mm:ss");
    // The joining blank stays even when both parts are empty.
    EXPECT_EQ(LocaleDateTimeFormats({"", ""}), " ");
}

TEST(DbmsDateLiteral, SqlServerFollowsTheLocalePattern) {
    const std::string pattern = LocaleDateTimeFormats({"dddd, MMMM dd, yyyy", "h:mm:ss tt"});
    // A moment is a day number plus a fraction of a day, so a date and a time can simply be added.
    const double moment = automation::DateSerial(2004, 1, 2) + automation::TimeSerial(13, 5, 9);
    EXPECT_EQ(FormatDateValue(moment, pattern), "Jan 02, 2004 13:05:09");
    EXPECT_EQ(DbmsDateLiteral(moment, "SQL", pattern), "'Jan 02, 2004 13:05:09'");
    // With no time in the value, the pattern is cut before " hh:mm:ss" and only "mmm dd, yyyy" is
    // used.
    EXPECT_EQ(DbmsDateLiteral(automation::DateSerial(2004, 1, 2), "SYBASE", pattern), "'Jan 02, 2004'");
    // midnight of 30 December 1899 counts as a date
    EXPECT_EQ(DbmsDateLiteral(0, "OTHERS"), "'1899-12-30'");
    // Here mm follows the hour and means minutes; in a date such as yyyy-mm-dd the same letters
    // mean the month.
    EXPECT_EQ(FormatDateValue(automation::TimeSerial(7, 8, 9), "hh.mm.ss"), "07.08.09");
    EXPECT_EQ(FormatDateValue(moment, "dd.mmm.yy"), "02.Jan.04");
}

TEST(TypeNameOfDescription, ReadsTheWordAfterTheLastColon) {
    EXPECT_EQ(TypeNameOfDescription("Name: VarChar(20) NULLABLE"), "VarChar");
    // The search runs from the end, so a field name may itself contain a colon and a blank.
    EXPECT_EQ(TypeNameOfDescription("a: b: Integer"), "Integer");
    EXPECT_EQ(TypeNameOfDescription("Qty: Integer NULLABLE"), "Integer");
    // An empty type name is in no type class, which is why such a field's value passes as typed.
    EXPECT_EQ(TypeNameOfDescription("X: "), "");
}

}  // namespace
}  // namespace tarnwick
