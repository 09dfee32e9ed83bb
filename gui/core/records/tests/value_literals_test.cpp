/*
 * Checks how a value becomes SQL text: as a literal for a field's type and a database, and as a
 * term of a restriction. Two tables of cases cover the accepted and the refused inputs, and single
 * tests add NUL characters, full precision, nulls and the building blocks for dates and types. The
 * type is read from a field description such as "Qty: Integer", the quoting and date form from the
 * database name or from explicit rules. Input that does not fit its type raises an error naming
 * the field, so no statement is built from it.
 */
#include "core/records/value_literals.h"

#include "automation/engine_error.h"
#include "automation/vb_date.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// One row of the table. description has the form name, colon, type, optional size and NULLABLE;
// dbmsName is the name as a database reports it, not yet reduced to a kind.
struct LiteralCase {
    const char* value;
    const char* description;
    const char* dbmsName;
    const char* literal;
};

class SqlLiteralTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(SqlLiteralTest, WritesTheValueForItsTypeAndDatabase) {
    const LiteralCase& c = GetParam();
    // The field name F is used for error messages, not for the literal. The type comes from the
    // description, so a field called StartDate of type Integer is still written as a number.
    EXPECT_EQ(SqlLiteral(automation::Variant(c.value), c.description, "F", c.dbmsName), c.literal)
        << c.value << " / " << c.description << " / " << c.dbmsName;
}

// Type and database decide together. The date 2024-03-05 in a DBTimeStamp field gets 00:00:00
// added for ACCESS and SQLite but stays a bare date for Microsoft SQL Server, and DB2 writes the
// time 10:20:30 with dots. Doubled quotes are common to the databases tested, while doubled
// backslashes appear for MariaDB and MySQL only. Numbers pass through as typed, so 1e3 is not
// rewritten as 1000.
INSTANTIATE_TEST_SUITE_P(
    TypeClassesAndDatabases, SqlLiteralTest,
    ::testing::Values(
        // text: quoted, quotes doubled; blanks are a value; an empty text is NULL in any type
        LiteralCase{"O'Brien", "Name: VarChar(40) NULLABLE", "PostgreSQL", "'O''Brien'"},
        LiteralCase{"   ", "Name: VarChar(40)", "ACCESS", "'   '"},
        LiteralCase{"", "Name: VarChar(40)", "ACCESS", "NULL"}, LiteralCase{"", "Qty: Integer", "Oracle", "NULL"},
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
        LiteralCase{"-7", "N: SmallInt", "OTHERS", "-7"}, LiteralCase{"1e3", "N: Integer", "PostgreSQL", "1e3"},
        LiteralCase{"12", "N: UnsignedSmallInt", "MariaDB", "12"},
        // numbers: written exactly as typed
        LiteralCase{"1e3", "P: Double", "PostgreSQL", "1e3"},
        LiteralCase{"-12.50", "P: Numeric NULLABLE", "ACCESS", "-12.50"},
        LiteralCase{".5", "P: Single", "MariaDB", ".5"}, LiteralCase{"+2.5E-3", "P: Decimal", "Oracle", "+2.5E-3"},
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
                    "TO_DATE('2024-03-05 10:20:30', 'YYYY-MM-DD HH24:MI:SS')"},
        // a typed fraction of a second is kept, and a moment is never rounded to another one
        LiteralCase{"1999-12-31 23:59:59.5", "d: DBTimeStamp NULLABLE", "PostgreSQL", "'1999-12-31 23:59:59.500'"},
        LiteralCase{"13:45:30.123456", "t: DBTime", "MariaDB", "'13:45:30.123456'"},
        LiteralCase{"2024-03-05 10:20:30.1", "D: DBTimeStamp", "ACCESS", "'2024-03-05 10:20:30.100'"},
        LiteralCase{"2024-03-05 10:20:30.123", "D: DBTimeStamp", "SQLite", "'2024-03-05 10:20:30.123'"},
        LiteralCase{"2024-03-05 10:20:30.25", "D: DBTimeStamp", "Microsoft SQL Server", "'2024-03-05 10:20:30.250'"},
        LiteralCase{"2024-03-05 10:20:30.5", "D: DBTimeStamp", "Oracle",
                    "TO_TIMESTAMP('2024-03-05 10:20:30.500', 'YYYY-MM-DD HH24:MI:SS.FF')"},
        // SQLite keeps a moment's time at midnight; a date column's date stays a date
        LiteralCase{"2024-03-05", "D: DBTimeStamp", "SQLite", "'2024-03-05 00:00:00'"},
        LiteralCase{"2024-03-05", "D: DBDate", "SQLite", "'2024-03-05'"},
        LiteralCase{"2024-03-05 10:00:00", "D: DBDate", "SQLite", "'2024-03-05 10:00:00'"},
        // texts by the reading rules of the server: MariaDB reads backslashes as escapes
        LiteralCase{"\\' OR 1=1 -- ", "txt: VarWChar(200) NULLABLE", "MariaDB", "'\\\\'' OR 1=1 -- '"},
        LiteralCase{"C:\\temp\\", "txt: VarChar(200)", "MySQL", "'C:\\\\temp\\\\'"},
        LiteralCase{"\\' OR 1=1 -- ", "txt: VarWChar(200) NULLABLE", "PostgreSQL", "'\\'' OR 1=1 -- '"},
        LiteralCase{"C:\\temp\\", "txt: VarChar(200)", "SQLite", "'C:\\temp\\'"}));

// error is the message up to the field name, which the test appends itself.
struct InvalidCase {
    const char* value;
    const char* description;
    const char* error;
};

class InvalidValueTest : public ::testing::TestWithParam<InvalidCase> {};

// Reaching the line after the call is the failure: without ADD_FAILURE a value that was wrongly
// accepted would pass unnoticed. An exception of another type is not caught here and fails the
// test as well.
TEST_P(InvalidValueTest, RaisesTheProgramErrorNamingTheField) {
    const InvalidCase& c = GetParam();
    try {
        SqlLiteral(automation::Variant(c.value), c.description, "Qty", "PostgreSQL");
        ADD_FAILURE() << c.value << " was accepted for " << c.description;
    } catch (const automation::EngineError& error) {
        // The number is compared as unsigned, because 0x80040101 lies above the signed 32-bit
        // range and would otherwise read as negative.
        EXPECT_EQ(static_cast<std::uint32_t>(error.number()), 0x80040101u);
        EXPECT_EQ(error.source(), "ZELK");
        EXPECT_EQ(error.description(), std::string(c.error) + "Qty");
    }
}

// The same text can be good for one type and bad for another: 2.5 is a number but no SmallInt, and
// -1 an integer but not an unsigned one. Blanks are refused for an integer although a text field
// keeps them. For binary fields 0g fails on its digit and abc on its odd length, as two digits
// make one byte.
INSTANTIATE_TEST_SUITE_P(BadValues, InvalidValueTest,
                         ::testing::Values(InvalidCase{"2.5", "Qty: SmallInt", "Error: Invalid integer in "},
                                           InvalidCase{"-1", "Qty: UnsignedSmallInt",
                                                       "Error: Invalid unsigned integer in "},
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

// A session whose sql_mode holds NO_BACKSLASH_ESCAPES reads backslashes as they are; a NUL in a
// text goes into no statement, whatever the server.
TEST(SqlLiteral, TextsFollowTheSessionsRulesAndRefuseANul) {
    // Rules built from the kind and the session's mode replace the database name here, since the
    // name alone would make MariaDB double the backslash.
    const sqltext::LiteralRules plainMaria =
        sqltext::literalRulesOf(sqltext::DbmsKind::MariaDb, "NO_BACKSLASH_ESCAPES");
    // The input is C:\x' in plain characters. The backslash stays single, the quote is doubled,
    // and the third quote at the end closes the literal.
    EXPECT_EQ(SqlLiteral(automation::Variant("C:\\x'"), "t: VarChar(9)", "t", plainMaria), "'C:\\x'''");
    for (const char* dbms : {"MariaDB", "PostgreSQL", "SQLite", "ACCESS", "Oracle"}) {
        try {
            // The length of 3 is needed, because a plain C string would end at the NUL and pass as
            // the harmless text a.
            SqlLiteral(automation::Variant(std::string("a\0b", 3)), "note: VarWChar(20)", "note", dbms);
            ADD_FAILURE() << "a NUL was written for " << dbms;
        } catch (const automation::EngineError& error) {
            EXPECT_EQ(static_cast<std::uint32_t>(error.number()), 0x80040101u);
            // Only the beginning is compared, so the message may go on after the field name.
            EXPECT_TRUE(error.description().starts_with("Error: Invalid text in note")) << error.description();
        }
    }
}

// A value as it was read is written whole: the moment to the microsecond, a real number to its
// last digit, a SQLite date column's date alone.
TEST(SqlLiteral, ValuesAsReadAreWrittenWhole) {
    // The second argument is in microseconds: 500000 is half a second and is written as .500. The
    // next value, 123456, does not fit into three digits and gets six.
    const double moment = automation::dateFromParts({1999, 12, 31, 23, 59, 59}, 500000);
    EXPECT_EQ(SqlLiteral(automation::Variant::date(moment), "d: DBTimeStamp", "d", "PostgreSQL"),
              "'1999-12-31 23:59:59.500'");
    EXPECT_EQ(SqlLiteral(automation::Variant::date(automation::dateFromParts({2024, 1, 2, 8, 0, 0}, 123456)),
                         "d: DBTimeStamp", "d", "MariaDB"),
              "'2024-01-02 08:00:00.123456'");
    // The same midnight moment is a bare date in a DBDate field and a date with 00:00:00 in a
    // DBTimeStamp field.
    EXPECT_EQ(SqlLiteral(automation::Variant::date(automation::DateSerial(2024, 1, 2)), "d: DBDate", "d", "ACCESS"),
              "'2024-01-02'");
    EXPECT_EQ(
        SqlLiteral(automation::Variant::date(automation::DateSerial(2024, 1, 2)), "d: DBTimeStamp", "d", "ACCESS"),
        "'2024-01-02 00:00:00'");
    // The sum is not exactly 0.3 as a double; seventeen significant digits are needed to read the
    // same value back.
    EXPECT_EQ(SqlLiteral(automation::Variant(0.1 + 0.2), "x: Double", "x", "PostgreSQL"), "0.30000000000000004");
    // This is 2 to the power of 53 plus 1, which a double cannot hold. It comes out right only if
    // the integer is written without passing through double.
    EXPECT_EQ(SqlLiteral(automation::Variant(std::int64_t{9007199254740993}), "x: BigInt", "x", "PostgreSQL"),
              "9007199254740993");
}

// SQLite keeps a date-time as the text it was written as: a restriction on a moment is its own
// text, or a text from the millisecond before it to the millisecond after it, written with a
// blank or a "T" before the time, that julianday() reads as the moment (to the millisecond, as
// SQLite reads the moment's text); the other servers compare the moment.
TEST(RestrictionTerm, SqliteMomentsAreTheRangeOfTheirTexts) {
    const auto rules = [](sqltext::DbmsKind kind) { return sqltext::literalRulesOf(kind); };
    // The parts of one expected term: own is the exact text, from and before bound the range with
    // the lower end included and the upper excluded, and moment is what julianday is given. fromT
    // and beforeT are the same bounds with a T before the time; empty ones mean that there is no
    // such range.
    struct Texts {
        std::string own, from, before, moment, fromT, beforeT;
    };
    // AND binds tighter than OR, so the ranges need no parentheses of their own. The outer pair
    // keeps the term whole when it is joined to others with AND.
    const auto ranged = [](const Texts& t) {
        std::string term = "(d='" + t.own + "' OR d>='" + t.from + "' AND d<'" + t.before +
                           "' AND julianday(d)=julianday('" + t.moment + "')";
        if (!t.fromT.empty())
            term += " OR d>='" + t.fromT + "' AND d<'" + t.beforeT + "' AND julianday(d)=julianday('" + t.moment + "')";
        return term + ")";
    };
    // At midnight the lower bound is the bare date instead of a text from the day before. As a
    // prefix it sorts before every longer text of that day, so a row stored as 2024-01-02 alone is
    // found as well as one stored with 00:00:00.
    const Texts midnightTexts = {"2024-01-02 00:00:00", "2024-01-02",  "2024-01-02 00:00:00.001",
                                 "2024-01-02 00:00:00", "2024-01-02T", "2024-01-02T00:00:00.001"};
    // For a DBDate field the value's own text and the moment are the date alone; the bounds stay
    // those of the midnight moment.
    Texts day = midnightTexts;
    day.own = day.moment = "2024-01-02";
    // The range is one millisecond either way: second 1 runs from 00.999 to 01.001. With 123456
    // microseconds the own text keeps all six digits, while the moment is cut to .123 and the
    // range runs from .122 to .124. One microsecond after midnight is thus searched like midnight
    // itself. A DBTime value has no date for a T to follow, so its last two texts are empty.
    struct Case {
        automation::DateParts parts;
        int microsecond;
        const char* type;
        std::string term;
    } cases[] = {
        {{2024, 1, 2, 0, 0, 0}, 0, "d: DBTimeStamp", ranged(midnightTexts)},
        {{2024, 1, 2, 0, 0, 0}, 0, "d: DBDate", ranged(day)},
        {{2024, 1, 2, 0, 0, 0}, 0, "d: Date", ranged(midnightTexts)},
        {{2024, 1, 2, 0, 0, 1},
         0,
         "d: DBTimeStamp",
         ranged({"2024-01-02 00:00:01", "2024-01-02 00:00:00.999", "2024-01-02 00:00:01.001", "2024-01-02 00:00:01",
                 "2024-01-02T00:00:00.999", "2024-01-02T00:00:01.001"})},
        {{1999, 12, 31, 23, 59, 59},
         500000,
         "d: DBTimeStamp",
         ranged({"1999-12-31 23:59:59.500", "1999-12-31 23:59:59.499", "1999-12-31 23:59:59.501",
                 "1999-12-31 23:59:59.500", "1999-12-31T23:59:59.499", "1999-12-31T23:59:59.501"})},
        {{2024, 2, 29, 13, 45, 30},
         120000,
         "d: DBTimeStamp",
         ranged({"2024-02-29 13:45:30.120", "2024-02-29 13:45:30.119", "2024-02-29 13:45:30.121",
                 "2024-02-29 13:45:30.120", "2024-02-29T13:45:30.119", "2024-02-29T13:45:30.121"})},
        // SQLite reads a moment to the millisecond
        {{2024, 3, 1, 10, 0, 0},
         123456,
         "d: DBTimeStamp",
         ranged({"2024-03-01 10:00:00.123456", "2024-03-01 10:00:00.122", "2024-03-01 10:00:00.124",
                 "2024-03-01 10:00:00.123", "2024-03-01T10:00:00.122", "2024-03-01T10:00:00.124"})},
        {{2024, 3, 1, 0, 0, 0},
         1,
         "d: DBTimeStamp",
         ranged({"2024-03-01 00:00:00.000001", "2024-03-01", "2024-03-01 00:00:00.001", "2024-03-01 00:00:00",
                 "2024-03-01T", "2024-03-01T00:00:00.001"})},
        {{1899, 12, 30, 13, 45, 30},
         250000,
         "d: DBTime",
         ranged({"13:45:30.250", "13:45:30.249", "13:45:30.251", "13:45:30.250", "", ""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        const auto value = automation::Variant::date(automation::dateFromParts(c.parts, c.microsecond));
        EXPECT_EQ(RestrictionTerm("d", value, c.type, "d", rules(sqltext::DbmsKind::Sqlite)), c.term);
        // Access gets the same term as Sqlite, so a change for one of the two kinds has to be made
        // for both.
        EXPECT_EQ(RestrictionTerm("d", value, c.type, "d", rules(sqltext::DbmsKind::Access)), c.term);
        // the text the grid shows restricts as the value read
        EXPECT_EQ(RestrictionTerm("d", automation::Variant(automation::dateText(value.toDate())), c.type, "d",
                                  rules(sqltext::DbmsKind::Sqlite)),
                  c.term);
    }
    const automation::Variant midnight = automation::Variant::date(automation::DateSerial(2024, 1, 2));
    // A server with real timestamps needs no range: plain equality is enough, and it reads the
    // bare date as midnight.
    EXPECT_EQ(RestrictionTerm("d", midnight, "d: DBTimeStamp", "d", rules(sqltext::DbmsKind::PostgreSql)),
              "d='2024-01-02'");
    const automation::Variant half =
        automation::Variant::date(automation::dateFromParts({1999, 12, 31, 23, 59, 59}, 500000));
    // The first argument goes into the term as given, quotes included, so the caller has to quote
    // the column; the field name passed separately does not replace it.
    EXPECT_EQ(RestrictionTerm("\"D\"", half, "d: DBTimeStamp", "d", rules(sqltext::DbmsKind::MariaDb)),
              "\"D\"='1999-12-31 23:59:59.500'");
    // Texts are compared by plain equality on SQLite too; the range belongs to the date types.
    EXPECT_EQ(RestrictionTerm("t", automation::Variant("x"), "t: VarChar(4)", "t", rules(sqltext::DbmsKind::Sqlite)),
              "t='x'");
}

TEST(SqlLiteral, NullIsNullInEveryType) {
    // A null is settled before the type is checked, so it is no invalid integer or date.
    for (const char* description : {"A: VarChar(5)", "A: Integer", "A: DBDate", "A: Boolean", "A: VarBinary(2)"})
        EXPECT_EQ(SqlLiteral(automation::Variant::null(), description, "A", "Oracle"), "NULL") << description;
}

TEST(ValueChecks, NeverRaiseAndReadInvariantFormsOnly) {
    // Surrounding blanks, a sign, and a point at either end are accepted. The long row of digits
    // shows that the check does not depend on the size of an integer type.
    for (const char* good : {"0", "-0", "+12", " 42 ", "99999999999999999999999", "1.", ".5", "1.5e+10", "2.0"})
        EXPECT_TRUE(IsNumberText(good)) << good;
    // A sign or a point without digits, an exponent missing its digits or its number, blanks
    // inside, and hexadecimal forms are all refused with false and no exception.
    for (const char* bad : {"", " ", "-", ".", "1.2.3", "1 2", "1e", "e5", "0x10", "&H10", "2,5", "1e999x", "NaN"})
        EXPECT_FALSE(IsNumberText(bad)) << bad;
    // What counts is the value and not the spelling, so 2.0 and 1e3 are integers.
    EXPECT_TRUE(IsIntegerText("2.0"));
    EXPECT_TRUE(IsIntegerText("1e3"));
    EXPECT_TRUE(IsIntegerText("123456789012345678901234567890"));
    // The exponent lies beyond the range of a double, and such a text is refused although thirty
    // plain digits pass.
    EXPECT_FALSE(IsIntegerText("1e999"));
    EXPECT_FALSE(IsIntegerText("2.5"));
    // The value decides and not the sign: minus zero is not negative.
    EXPECT_TRUE(IsUnsignedText("-0"));
    EXPECT_FALSE(IsUnsignedText("-3"));
    // The calendar is checked too: 29 February exists in 2024 but not in 2023. A time alone also
    // counts as a date text.
    EXPECT_TRUE(IsDateText("2024-02-29"));
    EXPECT_TRUE(IsDateText("23:59:59"));
    EXPECT_FALSE(IsDateText("2023-02-29"));
    EXPECT_FALSE(IsDateText(""));
}

TEST(DbmsKind, FirstMatchingTestWins) {
    EXPECT_EQ(DbmsKindOf("ACCESS"), "ACCESS");
    // Case matters for ACCESS and for SQL Server; a name that matches no test falls to OTHERS.
    EXPECT_EQ(DbmsKindOf("access"), "OTHERS");
    EXPECT_EQ(DbmsKindOf("Oracle"), "ORA");
    // This name also contains SQL Server, so the test for Sybase has to come before the one for
    // SQL.
    EXPECT_EQ(DbmsKindOf("Sybase SQL Server"), "SYBASE");
    EXPECT_EQ(DbmsKindOf("Microsoft SQL Server"), "SQL");
    EXPECT_EQ(DbmsKindOf("microsoft sql server"), "OTHERS");
    EXPECT_EQ(DbmsKindOf("DB2/NT"), "DB2");
    // The letters SQL inside a name are not enough for the kind SQL.
    EXPECT_EQ(DbmsKindOf("PostgreSQL"), "OTHERS");
}

TEST(LocaleDateTimeFormats, BuildsALowerCasePatternWithATwoDigitHour) {
    EXPECT_EQ(LocaleDateTimeFormats(), "yyyy-mm-dd hh:mm:ss");
    // The weekday and the tt mark are dropped, the long month becomes mmm, and the single h
    // becomes hh. Since mm stands for month and minute alike once in lower case, its place in the
    // pattern has to tell them apart.
    EXPECT_EQ(LocaleDateTimeFormats({"dddd, MMMM dd, yyyy", "h:mm:ss tt"}), "mmm dd, yyyy hh:mm:ss");
    EXPECT_EQ(LocaleDateTimeFormats({"dd.MM.yyyy", "HH:mm:ss"}), "dd.mm.yyyy hh:mm:ss");
    // The blank between the date and the time part is always put in, even when both are empty.
    EXPECT_EQ(LocaleDateTimeFormats({"", ""}), " ");
}

TEST(DbmsDateLiteral, SqlServerFollowsTheLocalePattern) {
    const std::string pattern = LocaleDateTimeFormats({"dddd, MMMM dd, yyyy", "h:mm:ss tt"});
    const double moment = automation::DateSerial(2004, 1, 2) + automation::TimeSerial(13, 5, 9);
    // One in the afternoon is written as 13 although the locale's pattern had a twelve-hour clock;
    // with the tt mark gone, 01 would be ambiguous.
    EXPECT_EQ(FormatDateValue(moment, pattern), "Jan 02, 2004 13:05:09");
    EXPECT_EQ(DbmsDateLiteral(moment, "SQL", pattern), "'Jan 02, 2004 13:05:09'");
    // At midnight the time part of the pattern is left out along with its blank.
    EXPECT_EQ(DbmsDateLiteral(automation::DateSerial(2004, 1, 2), "SYBASE", pattern), "'Jan 02, 2004'");
    // midnight of 30 December 1899 counts as a date
    EXPECT_EQ(DbmsDateLiteral(0, "OTHERS"), "'1899-12-30'");
    // a fraction of a second, which the pattern has no place for, takes the form that keeps it
    EXPECT_EQ(DbmsDateLiteral(moment + 0.5 / 86400, "SQL", pattern), "'2004-01-02 13:05:09.500'");
    // After hh the letters mm are minutes, hence 08 from 7:08:09.
    EXPECT_EQ(FormatDateValue(automation::TimeSerial(7, 8, 9), "hh.mm.ss"), "07.08.09");
    // mmm gives the short month name and yy the last two digits of the year.
    EXPECT_EQ(FormatDateValue(moment, "dd.mmm.yy"), "02.Jan.04");
}

TEST(TypeNameOfDescription, ReadsTheWordAfterTheLastColon) {
    EXPECT_EQ(TypeNameOfDescription("Name: VarChar(20) NULLABLE"), "VarChar");
    // A field name may itself contain colons, so the search runs from the end.
    EXPECT_EQ(TypeNameOfDescription("a: b: Integer"), "Integer");
    EXPECT_EQ(TypeNameOfDescription("Qty: Integer NULLABLE"), "Integer");
    // A description without a type gives an empty name and no error; SqlLiteral then writes the
    // value unchecked.
    EXPECT_EQ(TypeNameOfDescription("X: "), "");
}

}  // namespace
}  // namespace tarnwick
