/*
 * Checks that text and date-time values written into SQL statements come back unchanged under the
 * quoting rules of several servers. Most checks derive a LiteralRules from a server kind,
 * sometimes with a session mode, and pass it to the function that writes or reads a literal.
 * Written text is read back by a small independent reader and by the toolkit's own reader, and
 * both must return the original text and the same closing position. The shared hostile and
 * unwritable texts come from sqltext_cases.h. Date-times are compared with a table of exact
 * spellings instead, as their form differs by server.
 */
#include "sqltext/literals.h"

#include "sqltext/scanner.h"
#include "sqltext_cases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sqltext::DateTimeValue;
using sqltext::DbmsKind;
using sqltext::LiteralRules;

// What a server reads between the quotes of a literal that starts at text[0]: quotes doubled
// are one, and where backslashes escape, a backslash takes the next character as it is. Also
// where the literal ends.
struct ReadBack {
    std::string text;
    std::size_t end = 0;  // one past the closing quote; 0 when the literal never closes
};

// Starts at index 1 because index 0 is the opening quote. With 'it''s' the two quotes at 4 and 5
// give one, and the quote at 6 closes the literal, so end is 7.
ReadBack readLiteral(std::string_view literal, bool backslashEscapes) {
    ReadBack read;
    for (std::size_t i = 1; i < literal.size(); ++i) {
        const char c = literal[i];
        // Tested before the quote, so that \' adds a quote instead of closing the literal. Letters
        // after a backslash get no special meaning here: \n would read as n, so the round trip
        // also requires that line breaks are written as they are.
        if (backslashEscapes && c == '\\' && i + 1 < literal.size()) {
            read.text += literal[++i];
        } else if (c == '\'') {
            if (i + 1 < literal.size() && literal[i + 1] == '\'') {
                read.text += '\'';
                ++i;
            } else {
                read.end = i + 1;
                return read;
            }
        } else {
            read.text += c;
        }
    }
    // Reached only without a closing quote. The end stays 0, which can't equal the size of a
    // written literal, so the comparison in the test fails.
    return read;
}

TEST(SqlTextLiterals, HostileTextsReadBackWholeUnderEachServersRules) {
    const LiteralRules rules[] = {
        sqltext::literalRulesOf(DbmsKind::MariaDb, "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO"),
        sqltext::literalRulesOf(DbmsKind::MySql, ""),
        sqltext::literalRulesOf(DbmsKind::MariaDb, "ansi_quotes,no_backslash_escapes"),
        sqltext::literalRulesOf(DbmsKind::PostgreSql),
        sqltext::literalRulesOf(DbmsKind::Sqlite),
        sqltext::literalRulesOf(DbmsKind::Oracle),
    };
    for (const LiteralRules& rule : rules) {
        for (const std::string_view text : sqltext::cases::kHostileTexts) {
            SCOPED_TRACE(std::string(text) + (rule.backslashEscapes ? " / backslash escapes" : ""));
            const std::string literal = sqltext::textLiteral(text, rule, "txt");
            // read by the session's own rules, the literal is the text and ends at its last quote
            const ReadBack read = readLiteral(literal, rule.backslashEscapes);
            EXPECT_EQ(read.text, text);
            EXPECT_EQ(read.end, literal.size());
            // as the toolkit reads it back, within a longer statement
            const sqltext::LiteralText again = sqltext::readTextLiteral("x=" + literal + " AND y=1", 2, rule);
            // The prefix "x=" puts the opening quote at index 2, so the expected end is shifted by
            // 2. The trailing condition shows that reading stops at the closing quote and not at
            // the end of the statement.
            EXPECT_EQ(again.text, text);
            EXPECT_EQ(again.end, 2 + literal.size());
            EXPECT_TRUE(again.closed);
            // and the toolkit's scanner, which knows no escapes, sees one quoted text there too
            // wherever the server reads none
            if (!rule.backslashEscapes) {
                const auto tokens = sqltext::tokenize(literal);
                // An assertion that ends the test here, because the next line indexes the first
                // token.
                ASSERT_EQ(tokens.size(), 1u);
                EXPECT_EQ(tokens[0].kind, sqltext::TokenKind::String);
            }
        }
    }
}

TEST(SqlTextLiterals, BackslashesAreDoubledOnlyWhereTheSessionReadsEscapes) {
    // The text begins with one backslash and a quote. Where backslashes escape, doubling the quote
    // alone would give '\'' OR 1=1: the server would take \' as a quote, close at the next one and
    // run the rest as SQL. Both characters therefore have to be doubled there.
    const std::string_view text = "\\' OR 1=1 -- ";
    EXPECT_EQ(sqltext::textLiteral(text, sqltext::literalRulesOf(DbmsKind::MariaDb)), "'\\\\'' OR 1=1 -- '");
    EXPECT_EQ(sqltext::textLiteral(text, sqltext::literalRulesOf(DbmsKind::MariaDb, "NO_BACKSLASH_ESCAPES")),
              "'\\'' OR 1=1 -- '");
    EXPECT_EQ(sqltext::textLiteral(text, sqltext::literalRulesOf(DbmsKind::PostgreSql)), "'\\'' OR 1=1 -- '");
    EXPECT_EQ(sqltext::textLiteral("C:\\temp", sqltext::literalRulesOf(DbmsKind::Sqlite)), "'C:\\temp'");
    // a word of the mode only counts whole
    EXPECT_TRUE(sqltext::literalRulesOf(DbmsKind::MySql, "NO_BACKSLASH_ESCAPES_X").backslashEscapes);
    // The mode is a comma-separated list, and the word counts in later positions too.
    EXPECT_FALSE(sqltext::literalRulesOf(DbmsKind::MySql, "PIPES_AS_CONCAT,NO_BACKSLASH_ESCAPES").backslashEscapes);
    EXPECT_FALSE(sqltext::literalRulesOf(DbmsKind::Other).backslashEscapes);
}

TEST(SqlTextLiterals, LiteralsWrittenByHandAreReadAsTheSessionReadsThem) {
    const LiteralRules escapes = sqltext::literalRulesOf(DbmsKind::MariaDb);
    const LiteralRules plain = sqltext::literalRulesOf(DbmsKind::PostgreSql);
    struct Case {
        std::string_view sql;
        // A reference to one of the two locals above, which must outlive the table.
        const LiteralRules& rules;
        std::string_view text;
        // One past the closing quote, or the length of the whole input when the literal never
        // closes.
        std::size_t end;
        bool closed;
    };
    // The first two rows read the same characters: with escapes \' is a quote and the literal ends
    // at 6, without them the quote at index 3 closes it, so the end is 4. In the third row \n, \t
    // and \0 become control characters while \% keeps its backslash. Its expected text needs the
    // explicit length 7, since the NUL would otherwise cut it short.
    const Case cases[] = {
        {"'a\\'b' x", escapes, "a'b", 6, true},
        {"'a\\'b' x", plain, "a\\", 4, true},
        {"'1\\n2\\t\\0\\%' x", escapes, std::string_view("1\n2\t\0\\%", 7), 12, true},
        {"'it''s'", plain, "it's", 7, true},
        {"'open", plain, "open", 5, false},
        {"'ends in \\'", escapes, "ends in '", 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sql));
        const sqltext::LiteralText read = sqltext::readTextLiteral(c.sql, 0, c.rules);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.end, c.end);
        EXPECT_EQ(read.closed, c.closed);
    }
}

TEST(SqlTextLiterals, OnlyMariaDbAndMySqlAreAskedForTheirMode) {
    EXPECT_EQ(sqltext::sessionModeQuery(DbmsKind::MariaDb), "SELECT @@SESSION.sql_mode");
    EXPECT_EQ(sqltext::sessionModeQuery(DbmsKind::MySql), "SELECT @@SESSION.sql_mode");
    // An empty query means there is no mode to ask for.
    for (const DbmsKind kind : {DbmsKind::PostgreSql, DbmsKind::Sqlite, DbmsKind::Access, DbmsKind::Oracle,
                                DbmsKind::SqlServer, DbmsKind::Other})
        EXPECT_TRUE(sqltext::sessionModeQuery(kind).empty());
}

TEST(SqlTextLiterals, ANulIsRefusedNamingTheColumn) {
    EXPECT_FALSE(sqltext::writableAsText(sqltext::cases::kUnwritableText));
    EXPECT_TRUE(sqltext::writableAsText(""));
    try {
        sqltext::textLiteral(sqltext::cases::kUnwritableText, sqltext::literalRulesOf(DbmsKind::PostgreSql), "note");
        // Reached only when nothing was thrown, which would otherwise let the test pass without
        // looking at the message.
        ADD_FAILURE() << "a NUL was written";
    } catch (const sqltext::UnwritableValue& refused) {
        EXPECT_NE(std::string(refused.what()).find("Invalid text in note"), std::string::npos) << refused.what();
        EXPECT_NE(std::string(refused.what()).find("NUL"), std::string::npos) << refused.what();
    }
    // Built with a count because a plain "\0" converts to an empty text, which is writable. The
    // refusal also has to work with default rules and no column name.
    EXPECT_THROW(sqltext::textLiteral(std::string(1, '\0'), {}), sqltext::UnwritableValue);
}

// One value with its exact spelling for each family of servers.
struct MomentCase {
    DateTimeValue value;
    const char* text;    // dateTimeText: SQLite's form, and the literal of most servers
    const char* oracle;  // dateTimeLiteral on Oracle
    const char* db2;     // and on DB2
};

// The last two flags are hasDate and hasTime, in that order; rows for a date or a time alone spell
// out the value themselves.
DateTimeValue moment(int year, int month, int day, int hour, int minute, int second, int microsecond) {
    return {year, month, day, hour, minute, second, microsecond, true, true};
}

// Oracle gets TO_DATE when the microseconds are 0 and TO_TIMESTAMP otherwise, and always a full
// date and time: a date alone gains 00:00:00, and a time alone shows its 1899-12-30. DB2 joins
// date and time with a hyphen and separates the time with dots; its time alone drops the fraction,
// so 250000 microseconds still gives '07.08.09'.
const MomentCase kMoments[] = {
    {moment(2024, 3, 5, 10, 20, 30, 0), "2024-03-05 10:20:30",
     "TO_DATE('2024-03-05 10:20:30', 'YYYY-MM-DD HH24:MI:SS')", "'2024-03-05-10.20.30'"},
    // one, three and six digits: whole milliseconds in three, anything finer in six
    {moment(2024, 3, 5, 10, 20, 30, 500000), "2024-03-05 10:20:30.500",
     "TO_TIMESTAMP('2024-03-05 10:20:30.500', 'YYYY-MM-DD HH24:MI:SS.FF')", "'2024-03-05-10.20.30.500'"},
    {moment(2024, 3, 5, 10, 20, 30, 123000), "2024-03-05 10:20:30.123",
     "TO_TIMESTAMP('2024-03-05 10:20:30.123', 'YYYY-MM-DD HH24:MI:SS.FF')", "'2024-03-05-10.20.30.123'"},
    {moment(2024, 3, 5, 10, 20, 30, 123456), "2024-03-05 10:20:30.123456",
     "TO_TIMESTAMP('2024-03-05 10:20:30.123456', 'YYYY-MM-DD HH24:MI:SS.FF')", "'2024-03-05-10.20.30.123456'"},
    {moment(2024, 3, 5, 10, 20, 30, 1), "2024-03-05 10:20:30.000001",
     "TO_TIMESTAMP('2024-03-05 10:20:30.000001', 'YYYY-MM-DD HH24:MI:SS.FF')", "'2024-03-05-10.20.30.000001'"},
    // half a second before a new year stays in the old one
    {moment(1999, 12, 31, 23, 59, 59, 500000), "1999-12-31 23:59:59.500",
     "TO_TIMESTAMP('1999-12-31 23:59:59.500', 'YYYY-MM-DD HH24:MI:SS.FF')", "'1999-12-31-23.59.59.500'"},
    // midnight keeps its time; a date-only value is the date alone
    {moment(2000, 1, 1, 0, 0, 0, 0), "2000-01-01 00:00:00", "TO_DATE('2000-01-01 00:00:00', 'YYYY-MM-DD HH24:MI:SS')",
     "'2000-01-01-00.00.00'"},
    {{2024, 1, 2, 0, 0, 0, 0, true, false},
     "2024-01-02",
     "TO_DATE('2024-01-02 00:00:00', 'YYYY-MM-DD HH24:MI:SS')",
     "'2024-01-02'"},
    {{1899, 12, 30, 7, 8, 9, 0, false, true},
     "07:08:09",
     "TO_DATE('1899-12-30 07:08:09', 'YYYY-MM-DD HH24:MI:SS')",
     "'07.08.09'"},
    {{1899, 12, 30, 7, 8, 9, 250000, false, true},
     "07:08:09.250",
     "TO_TIMESTAMP('1899-12-30 07:08:09.250', 'YYYY-MM-DD HH24:MI:SS.FF')",
     "'07.08.09'"},
};

TEST(SqlTextLiterals, MomentsKeepTheirFractionOnEveryServer) {
    for (const MomentCase& c : kMoments) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sqltext::dateTimeText(c.value), c.text);
        // These servers take the plain text in quotes, so one expected value serves them all.
        const std::string quoted = "'" + std::string(c.text) + "'";
        for (const DbmsKind kind : {DbmsKind::PostgreSql, DbmsKind::MariaDb, DbmsKind::Sqlite, DbmsKind::Access,
                                    DbmsKind::SqlServer, DbmsKind::Other})
            EXPECT_EQ(sqltext::dateTimeLiteral(c.value, sqltext::literalRulesOf(kind)), quoted);
        EXPECT_EQ(sqltext::dateTimeLiteral(c.value, sqltext::literalRulesOf(DbmsKind::Oracle)), c.oracle);
        EXPECT_EQ(sqltext::dateTimeLiteral(c.value, sqltext::literalRulesOf(DbmsKind::Db2)), c.db2);
    }
}

// The argument is in microseconds. 1000 divides evenly into milliseconds and gives .001, while 10
// doesn't and is padded to .000010. Zero gives no fraction at all, not even the point.
TEST(SqlTextLiterals, FractionsAreThreeDigitsForMillisecondsAndSixOtherwise) {
    EXPECT_EQ(sqltext::fractionText(0), "");
    EXPECT_EQ(sqltext::fractionText(1000), ".001");
    EXPECT_EQ(sqltext::fractionText(999000), ".999");
    EXPECT_EQ(sqltext::fractionText(10), ".000010");
    EXPECT_EQ(sqltext::fractionText(999999), ".999999");
}

}  // namespace
