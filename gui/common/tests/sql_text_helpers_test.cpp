/*
 * Checks the text helpers behind SQL handling: placeholders, word replacement, line breaks, DBMS
 * names, quoting, PL/SQL detection, error queries and backward search. The tests are mostly tables
 * of input and expected output, so a new rule usually means a new row. Two themes recur: text
 * inside quotes is not treated as SQL words, and positions count from 1. The last test holds these
 * helpers to the answers of the sqltext toolkit and requires that unquoting undoes quoting.
 */
#include "common/helpers/sql_text_helpers.h"

#include "automation/engine_error.h"

#include "sqltext/identifiers.h"
#include "sqltext/scanner.h"
#include "sqltext_cases.h"

#include <gtest/gtest.h>

using namespace tarnwick;
using automation::Variant;

TEST(FillPlaceholdersTest, Cases) {
    struct Case {
        std::string templ;
        std::vector<Variant> values;
        std::string filled;
    };
    const std::vector<Case> cases = {
        {"X=? AND Y='?'", {1, "a?b"}, "X=1 AND Y='a?b'"},     // a marker inside a value stays
        {"X=? AND Y=? AND Z=?", {7}, "X=7 AND Y=? AND Z=?"},  // markers without a value
        {"X=?", {1, 2, 3}, "X=1"},                            // extra values are ignored
        {"F=? AND G=?", {true, false}, "F=True AND G=False"},
        {"N=?", {2.5}, "N=2.5"},
        {"no markers", {1}, "no markers"},
        {"??", {"?", "x"}, "?x"},
    };
    for (const Case& c : cases) {
        // The helper changes its argument in place, so it works on a copy and the template stays
        // available for the failure text.
        std::string text = c.templ;
        FillPlaceholders(text, "?", c.values);
        EXPECT_EQ(text, c.filled) << c.templ;
    }
    std::string longMarker = "a $$ b $$";
    // A marker may be longer than one character; the whole "$$" has to disappear, not just its
    // first sign.
    FillPlaceholders(longMarker, "$$", {"one", "two"});
    EXPECT_EQ(longMarker, "a one b two");
}

TEST(ReplaceTest, AllAndWholeWords) {
    EXPECT_EQ(ReplaceAll("it's", "'", "''"), "it''s");
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");  // the replacement is not searched again
    // This replacement respects case, so "Abc" stays. ReplaceWholeWord differs and also takes "A"
    // for "a".
    EXPECT_EQ(ReplaceAll("Abc abc", "abc", "x"), "Abc x");

    struct Case {
        std::string text, word, replacement, result;
    };
    // A word ends at a dot or comma, so a.b becomes x.b while ab is left alone. Text in single or
    // double quotes is skipped. The replacement "a a" contains the word itself and must not be
    // searched again.
    const std::vector<Case> cases = {
        {"select a, ab, 'a' from t", "a", "x", "select x, ab, 'a' from t"},
        {"select A, a.b from t where \"a\" = a", "a", "x", "select x, x.b from t where \"a\" = x"},
        {"select a from t", "a", "a a", "select a a from t"},
        {"select nothing", "a", "x", "select nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceWholeWord(c.text, c.word, c.replacement), c.result) << c.text;

    // A statement longer than any short text: the word past 32,767 characters is replaced too.
    const std::string padding(40000, ' ');
    EXPECT_EQ(ReplaceWholeWord("select a" + padding + "from t where a = 1", "a", "x"),
              "select x" + padding + "from t where x = 1");
}

TEST(LineBreakTest, Cases) {
    // CRLF is kept, a bare LF gains a CR, and a CR without LF is dropped, which joins c and d.
    EXPECT_EQ(NormalizeLineBreaks("a\r\nb\nc\rd"), "a\r\nb\r\ncd");
    EXPECT_EQ(NormalizeLineBreaks(""), "");
    // The result carries a closing NUL as part of the string: 16 visible and line feed characters
    // plus one make 17. The length is passed explicitly because a plain literal would end at the
    // NUL; empty input still gives that single NUL.
    EXPECT_EQ(StripCarriageReturns("BEGIN\r\nNULL; END;"), std::string("BEGIN\nNULL; END;\0", 17));
    EXPECT_EQ(StripCarriageReturns(""), std::string(1, '\0'));

    struct Case {
        std::string text, both, right, left;
    };
    // The three trims remove the same characters and differ only in the end they work on, so in
    // the first row the right trim keeps the leading blanks and the left trim the CR and LF.
    const std::vector<Case> cases = {
        {" \t a b \r\n", "a b", " \t a b", "a b \r\n"},
        {"\r\n \t", "", "", ""},
        {"", "", "", ""},
        {"x", "x", "x", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimWhitespace(c.text), c.both);
        EXPECT_EQ(TrimWhitespaceRight(c.text), c.right);
        EXPECT_EQ(TrimWhitespaceLeft(c.text), c.left);
    }
}

TEST(DbmsNameTest, Cases) {
    struct Case {
        std::string name;
        bool oracle, sqlServer, access, db2, sybase;
    };
    // The tests differ in how they treat case. Oracle and DB2 are recognised in either case and
    // inside longer names, whereas "MICROSOFT SQL SERVER" and "Access" are not recognised in that
    // spelling.
    const std::vector<Case> cases = {
        {"Oracle", true, false, false, false, false},
        {"my oracle 8", true, false, false, false, false},
        {"Microsoft SQL Server", false, true, false, false, false},
        {"MICROSOFT SQL SERVER", false, false, false, false, false},
        {"ACCESS", false, false, true, false, false},
        {"Access", false, false, false, false, false},
        {"DB2/NT", false, false, false, true, false},
        {"udb db2", false, false, false, true, false},
        {"Adaptive Server Enterprise (sybase)", false, false, false, false, true},
        {"PostgreSQL", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DbmsIsOracle(c.name), c.oracle) << c.name;
        EXPECT_EQ(DbmsIsSqlServer(c.name), c.sqlServer) << c.name;
        EXPECT_EQ(DbmsIsAccess(c.name), c.access) << c.name;
        EXPECT_EQ(DbmsIsDb2(c.name), c.db2) << c.name;
        EXPECT_EQ(DbmsIsSybase(c.name), c.sybase) << c.name;
    }
}

TEST(QuoteIdentifierTest, Cases) {
    // The list is short and deliberately not all of SQL: GROUP is absent, so it would not be
    // quoted as a reserved word. The look-up ignores case.
    EXPECT_EQ(ReservedWords().size(), 20u);
    EXPECT_TRUE(IsReservedWord("Unique"));
    EXPECT_FALSE(IsReservedWord("GROUP"));

    struct Case {
        std::string name, quote, quoted;
    };
    // A name is quoted when it is reserved or contains a character that would end a bare name; one
    // that already has its quotes is returned unchanged. An empty quote string falls back to
    // double quotes, while a single blank switches quoting off.
    const std::vector<Case> cases = {
        {"ORDER", "\"", "\"ORDER\""},
        {"order", "\"", "\"order\""},
        {"my table", "\"", "\"my table\""},
        {"orders", "\"", "orders"},
        {"my_table", "\"", "my_table"},
        {"\"my table\"", "\"", "\"my table\""},  // already quoted
        {"my\ttable", "\"", "\"my\ttable\""},    // a tab ends a bare name as a blank does
        {"t(id);--", "\"", "\"t(id);--\""},      // so do brackets, a semicolon and dashes
        {"a \"b", "\"", "\"a \"\"b\""},          // an inner quote is doubled
        {"order", "`", "`order`"},               // MariaDB without ANSI_QUOTES
        {"my `x` table", "`", "`my ``x`` table`"},
        {"`order`", "`", "`order`"},
        {"order", "", "\"order\""},
        {"my table", " ", "my table"},  // the driver quotes nothing
    };
    for (const Case& c : cases) EXPECT_EQ(QuoteIdentifier(c.name, c.quote), c.quoted) << c.name;
    EXPECT_EQ(QuoteIdentifier("order"), "\"order\"");
}

TEST(QuoteIdentifierTest, PostgreSqlQuotesCapitalsOtherDbmsDoNot) {
    struct Case {
        std::string name, quote, dbms, quoted;
    };
    // PostgreSQL folds unquoted names to lower case, so OrderLines without quotes would refer to
    // orderlines. Its name is matched in any case. With SQLite, Key is quoted as a reserved word
    // and not for its capital, as LineNo shows.
    const std::vector<Case> cases = {
        {"OrderLines", "\"", "PostgreSQL", "\"OrderLines\""},
        {"orderlines", "\"", "PostgreSQL", "orderlines"},
        {"LineNo", "\"", "postgresql", "\"LineNo\""},
        {"\"LineNo\"", "\"", "PostgreSQL", "\"LineNo\""},
        {"Order Date", "\"", "PostgreSQL", "\"Order Date\""},
        {"OrderLines", "`", "MariaDB", "OrderLines"},
        {"Order Date", "`", "MariaDB", "`Order Date`"},
        {"Key", "\"", "SQLite", "\"Key\""},
        {"LineNo", "\"", "SQLite", "LineNo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteIdentifier(c.name, c.quote, c.dbms), c.quoted) << c.name << " " << c.dbms;
}

TEST(PlSqlBlockTest, Cases) {
    struct Case {
        std::string text;
        bool block;
    };
    // A BEGIN or END standing as a word of its own outside quotes makes a block. END_DATE is a
    // longer word, and in x.END the dot makes it part of a name. A statement that merely finishes
    // with END counts as well.
    const std::vector<Case> cases = {
        {"BEGIN p; END;", true},
        {"begin(x)", true},
        {"declare x number; begin\r\nnull;\nend;", true},
        {"SELECT 'BEGIN' FROM t", false},
        {"SELECT END_DATE FROM t", false},
        {"x.END", false},
        {"select \"end\" from t", false},
        {"select 'a\"b' from t; END;", true},  // a double quote inside '...' ends nothing
        {"END; select 'never closed", false},  // an unclosed quote ends the search
        {"select 'x' || 'y' from t where a = 1 END", true},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlSqlBlock(c.text), c.block) << c.text;

    EXPECT_TRUE(HasStatementWord("x END", "end"));
    EXPECT_FALSE(HasStatementWord("x ENDS END_X", "end"));
    // The end inside xend is no whole word; the search must go on from there to the second one,
    // which the semicolon closes.
    EXPECT_TRUE(HasStatementWord("xend end;", "END"));
    // Compares a number of characters from a position counted from 1, respecting case. In the
    // third call the two characters at position 3 of "A OR B" are "OR", which equal the first two
    // of "ORACLE".
    EXPECT_TRUE(MatchAt("CREATE OR", "CREATE", 1, 6));
    EXPECT_FALSE(MatchAt("create", "CREATE", 1, 6));
    EXPECT_TRUE(MatchAt("A OR B", "ORACLE", 3, 2));
}

TEST(OraErrorQueryTest, Cases) {
    const std::string head =
        "SELECT TO_CHAR(LINE)||'/'||TO_CHAR(POSITION) \"Line/Pos\", TEXT \"Error\" FROM USER_ERRORS ";
    struct Case {
        std::string statement, query;
    };
    // CREATE and an optional OR REPLACE are skipped; the next word is the object type, with BODY
    // joined to PACKAGE, and then comes the name. The name ends at white space or a bracket, is
    // put in capitals and has its quotes doubled. If a part is missing, the query is empty. In the
    // last row the name starts at character 108, after 17 characters and 90 blanks.
    const std::vector<Case> cases = {
        {"create or replace package body pk_a is\nbegin null; end;",
         head + "WHERE NAME='PK_A' AND TYPE='PACKAGE BODY'"},
        {"CREATE PROCEDURE p(x NUMBER) IS BEGIN NULL; END;", head + "WHERE NAME='P' AND TYPE='PROCEDURE'"},
        {"  Create Or Replace\tFunction f return number", head + "WHERE NAME='F' AND TYPE='FUNCTION'"},
        {"CREATE TRIGGER o'k BEFORE", head + "WHERE NAME='O''K' AND TYPE='TRIGGER'"},
        {"CREATE ORDERS_VIEW v", head + "WHERE NAME='V' AND TYPE='ORDERS_VIEW'"},  // OR not followed by white
        {"SELECT 1 FROM DUAL", ""},
        {"CREATE", ""},
        {"CREATE OR REPLACE", ""},
        {"CREATE OR REPLACEX PROCEDURE p", ""},
        {"CREATE PACKAGE BODY", ""},
        {"CREATE PROCEDURE " + std::string(90, ' ') + "too_far", ""},  // the name lies beyond 100 characters
    };
    for (const Case& c : cases) EXPECT_EQ(MakeOraErrorQuery(c.statement), c.query) << c.statement;
}

TEST(FindLastOccurrenceTest, Cases) {
    struct Case {
        std::int16_t start;
        std::string text, find;
        std::int16_t position;
    };
    // Without a match the result is start - 1, so a search from 3 in "abcde" gives 2. A start
    // below 1 acts as 1, hence 0 for a failed search from 0. In UTF-8 the ä takes two bytes, yet
    // the point after it is at position 2.
    const std::vector<Case> cases = {
        {1, "a.b.c", ".", 4}, {3, "a.b.c", ".", 4}, {5, "a.b.c", ".", 4},  // none after 5: start - 1
        {1, "abcde", ".", 0}, {3, "abcde", ".", 2}, {0, "abcde", ".", 0},
        {-4, "a.b", ".", 2},  {1, "x..y", "..", 2}, {1, "ä.ö", ".", 2},  // characters, not bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindLastOccurrence(c.start, c.text, c.find), c.position) << c.text << " from " << c.start;

    // The length alone is no problem: with no match the answer is 0, which fits the 16-bit result.
    std::string longText(40000, 'x');
    EXPECT_EQ(FindLastOccurrence(1, longText, "."), 0);
    // Index 35000 is position 35001, beyond the 32767 that a 16-bit result can hold, so the search
    // must raise kOverflow instead of returning a wrapped number.
    longText[35000] = '.';
    try {
        FindLastOccurrence(1, longText, ".");
        ADD_FAILURE() << "a position beyond 32767 was taken";
    } catch (const automation::EngineError& error) {
        EXPECT_EQ(error.number(), automation::vb_error::kOverflow);
    }
}

TEST(SqlTextCasesTest, WordsAndNamesAnswerAsTheToolkit) {
    // The toolkit's own search provides the expected answer, so both must agree on what a word is
    // and on what quotes hide.
    for (const auto& c : sqltext::cases::kStatements) {
        const bool found = sqltext::findWord(c.statement, c.word) != std::string_view::npos;
        EXPECT_EQ(ContainsWordOutsideQuotes(c.statement, c.word), found) << c.statement;
    }
    // Quoting with either function and then unquoting must give back the original name, including
    // names that were left bare. PostgreSQL is passed so that names with capitals take the quoting
    // path too.
    for (const std::string_view name : sqltext::cases::kNames) {
        for (const std::string_view quote : {"\"", "`", "["}) {
            EXPECT_EQ(UnquoteName(QuoteIdentifier(name, quote, "PostgreSQL")), name) << name << " " << quote;
            EXPECT_EQ(UnquoteName(sqltext::quoteName(name, quote)), name) << name << " " << quote;
        }
    }
}
