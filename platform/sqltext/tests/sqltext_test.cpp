/*
 * Checks text functions that need no database: names are quoted and read back, statements are
 * scanned for words and quoted stretches, bytes are compared without ASCII case, and alias
 * references, product names and connection strings are read. Where a test walks a table, the row's
 * text goes into the trace or the failure message, so that a failing row can be told from its
 * neighbours. Two checks are round trips, in which the output of quoteName or of ConnectionString
 * is fed back to the matching reader. The tests share constant tables only, so they can run in any
 * order.
 */
#include "sqltext/alias_reference.h"
#include "sqltext/connection_string.h"
#include "sqltext/dbms_kind.h"
#include "sqltext/identifiers.h"
#include "sqltext/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using sqltext::DbmsKind;

// One name with its expected spelling under each quote character. The views refer to string
// literals, which outlive every test.
struct NameCase {
    std::string_view name;
    std::string_view doubleQuoted;  // quoteName with '"'
    std::string_view backQuoted;    // quoteName with '`'
    std::string_view bracketed;     // quoteName with '['
    std::string_view whenNeeded;    // quoteNameWhenNeeded with '"' on PostgreSQL
};

// Only the closing quote is doubled inside a name: x]y becomes [x]]y] in brackets but stays x]y
// between double quotes. In the last column select is quoted as a keyword and Mixed because
// PostgreSQL would fold it to lower case, while the accented name stays bare and the empty name
// stays empty.
const NameCase kNames[] = {
    {"plain", "\"plain\"", "`plain`", "[plain]", "plain"},
    {"a\"b", "\"a\"\"b\"", "`a\"b`", "[a\"b]", "\"a\"\"b\""},
    {"Order Details", "\"Order Details\"", "`Order Details`", "[Order Details]", "\"Order Details\""},
    {"x]y", "\"x]y\"", "`x]y`", "[x]]y]", "\"x]y\""},
    {"q`r", "\"q`r\"", "`q``r`", "[q`r]", "\"q`r\""},
    {"select", "\"select\"", "`select`", "[select]", "\"select\""},
    {"Mixed", "\"Mixed\"", "`Mixed`", "[Mixed]", "\"Mixed\""},
    {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\"", "`\xc3\xa9t\xc3\xa9`", "[\xc3\xa9t\xc3\xa9]", "\xc3\xa9t\xc3\xa9"},
    {"", "\"\"", "``", "[]", ""},
};

// Each spelling is compared with the table and then read back, so a change to the doubling rule
// has to be made in the writer and in both readers.
TEST(SqlTextNames, QuotedWithEachQuoteAndReadBack) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(sqltext::quoteName(c.name, "\""), c.doubleQuoted);
        EXPECT_EQ(sqltext::quoteName(c.name, "`"), c.backQuoted);
        EXPECT_EQ(sqltext::quoteName(c.name, "["), c.bracketed);
        EXPECT_EQ(sqltext::quoteNameWhenNeeded(c.name, "\"", DbmsKind::PostgreSql), c.whenNeeded);
        for (const std::string_view quoted : {c.doubleQuoted, c.backQuoted, c.bracketed}) {
            EXPECT_EQ(sqltext::unquoteName(quoted), c.name);
            // The prefix puts the quoted name after a dot, so the split has to recognise a quote
            // that opens in mid-text. For the empty name the second part must still be there,
            // empty and marked as quoted.
            const auto parts = sqltext::splitQualifiedName(std::string("s.") + std::string(quoted));
            // This one is an assertion that stops the test, because parts[1] is read next.
            ASSERT_EQ(parts.size(), 2u);
            EXPECT_EQ(parts[1].name, c.name);
            EXPECT_TRUE(parts[1].quoted);
        }
    }
}

// A blank is what an ODBC driver reports as its quote character when it supports no quoting.
TEST(SqlTextNames, DriversThatQuoteNothingKeepTheName) {
    EXPECT_EQ(sqltext::quoteName("a b", " "), "a b");
    EXPECT_EQ(sqltext::quoteName("a b", ""), "a b");
    EXPECT_EQ(sqltext::quoteNameWhenNeeded("a b", " "), "a b");
    // Here the two functions differ: with an empty quote character quoteName leaves the name
    // alone, while quoteNameWhenNeeded falls back to double quotes. Only a blank makes both keep
    // the name.
    EXPECT_EQ(sqltext::quoteNameWhenNeeded("a b", ""), "\"a b\"");
    // A name that already is one well-formed quoted name is not quoted a second time.
    EXPECT_EQ(sqltext::quoteNameWhenNeeded("\"done\"", "\""), "\"done\"");
    EXPECT_EQ(sqltext::quoteNameWhenNeeded("Mixed", "`", DbmsKind::MariaDb), "Mixed");
    EXPECT_EQ(sqltext::quoteNameWhenNeeded("a\"b", "`", DbmsKind::MariaDb), "`a\"b`");
}

// A name from a database's catalogue is text of the database's choosing: whatever could end
// the name and go on as statement text is quoted, so that it stays one name.
TEST(SqlTextNames, ANameThatCouldEndItselfIsQuoted) {
    struct Case {
        std::string_view name;
        std::string_view whenNeeded;  // with '"' on a product without case folding
    };
    // The row "x" "y" starts and ends with a quote, but the quotes between are not doubled, so it
    // does not pass for an already quoted name and is wrapped whole with its four quotes doubled.
    // A digit or a dollar sign forces quotes at the start of a name but not later in it, as
    // Order_2$ shows.
    const Case cases[] = {
        {"ix on T(id); drop table canary; create index ix9", "\"ix on T(id); drop table canary; create index ix9\""},
        {"id);drop table canary;--", "\"id);drop table canary;--\""},
        {"N(id)", "\"N(id)\""},
        {"a-b", "\"a-b\""},
        {"a.b", "\"a.b\""},
        {"x'y", "\"x'y\""},
        {"1st", "\"1st\""},
        {"$x", "\"$x\""},
        {"\"x\"; drop table canary; --", "\"\"\"x\"\"; drop table canary; --\""},
        {"\"x\" \"y\"", "\"\"\"x\"\" \"\"y\"\"\""},
        {"tab\tname", "\"tab\tname\""},
        {"Order_2$", "Order_2$"},
        {"\xc3\xa9t\xc3\xa9_1", "\xc3\xa9t\xc3\xa9_1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sqltext::quoteNameWhenNeeded(c.name, "\""), c.whenNeeded) << c.name;
        // isBareName has to agree with the quoting: a name of this table is bare exactly when it
        // came back unchanged.
        EXPECT_EQ(sqltext::isBareName(c.name), c.whenNeeded == c.name) << c.name;
    }
    // With a backtick as the quote it is the backtick that gets doubled, and the semicolon ends up
    // inside the quotes.
    EXPECT_EQ(sqltext::quoteNameWhenNeeded("a`b;c", "`", DbmsKind::MariaDb), "`a``b;c`");
}

// Quoting cannot help these names: empty or blank ones and those with a control character are
// refused, whereas punctuation is accepted because quotes can hold it.
TEST(SqlTextNames, NamesThatNoStatementCanCarryAreTold) {
    // The row with the zero byte gives its length of 5, since a view built from the bare literal
    // would end at the zero byte and hold only the harmless first three letters.
    const std::pair<std::string_view, bool> names[] = {
        {"N(id); drop table canary; --", true},
        {"\xc3\xa9t\xc3\xa9", true},
        {"", false},
        {"  \t", false},
        {"line\nbreak", false},
        {std::string_view("nul\0x", 5), false},
        {"bell\x07", false},
        {"del\x7f", false},
    };
    for (const auto& [name, writable] : names) EXPECT_EQ(sqltext::isWritableName(name), writable) << name;
    // With true the text is read as a qualified name and each part must be writable by itself, so
    // an empty part between two dots or a blank one after the last dot refuses the whole. With
    // false a dot is one more character of a single name.
    EXPECT_TRUE(sqltext::isWritableName("sales.\"Order Lines\"", true));
    EXPECT_TRUE(sqltext::isWritableName("a.b", false));
    EXPECT_FALSE(sqltext::isWritableName("sales..t", true));
    EXPECT_FALSE(sqltext::isWritableName("sales. ", true));
}

TEST(SqlTextNames, QualifiedNamesSplitAtDotsOutsideQuotes) {
    // Blanks around the dots are dropped, the dot inside the double quotes belongs to its name,
    // and the doubled bracket reads as one, giving dbo, a.b and c]d.
    const auto parts = sqltext::splitQualifiedName(" dbo . \"a.b\".[c]]d]");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "dbo");
    EXPECT_FALSE(parts[0].quoted);
    EXPECT_EQ(parts[1].name, "a.b");
    EXPECT_EQ(parts[2].name, "c]d");
    // A quote that is never closed takes the rest of the text as the name.
    EXPECT_EQ(sqltext::splitQualifiedName("\"open").front().name, "open");
    // Each part written as the server needs it; a part in quotes or brackets keeps its case.
    EXPECT_EQ(sqltext::quoteQualifiedNameWhenNeeded("sales.InvoiceLine", "\"", DbmsKind::PostgreSql),
              "sales.\"InvoiceLine\"");
    // The part changes from brackets to the quote character asked for, and the blank in it keeps
    // it quoted.
    EXPECT_EQ(sqltext::quoteQualifiedNameWhenNeeded("[Order Lines]", "\"", DbmsKind::PostgreSql), "\"Order Lines\"");
    EXPECT_EQ(sqltext::quoteQualifiedNameWhenNeeded("InvoiceLine", "`", DbmsKind::MariaDb), "InvoiceLine");
}

// A part is kept as the database folds it where it folds unquoted names, as written where
// it was quoted or must be quoted.
TEST(SqlTextNames, StoredNamesFoldBarePartsAsTheDatabaseDoes) {
    struct Case {
        std::string_view written;
        DbmsKind kind;
        std::string_view stored;
    };
    // Odd Name keeps its capitals on PostgreSQL although it is written without quotes, because its
    // blank means it can only exist as a quoted name. The bracketed dbo escapes Oracle's upper
    // case in the same way.
    const Case cases[] = {
        {"Public", DbmsKind::PostgreSql, "public"},
        {"\"Public\"", DbmsKind::PostgreSql, "Public"},
        {"Odd Name", DbmsKind::PostgreSql, "Odd Name"},
        {"scott", DbmsKind::Oracle, "SCOTT"},
        {"Scott", DbmsKind::Db2, "SCOTT"},
        {"[dbo]", DbmsKind::Oracle, "dbo"},
        {"Sales", DbmsKind::MariaDb, "Sales"},
        {"Sales", DbmsKind::SqlServer, "Sales"},
        {"Grö\xc3\x9f", DbmsKind::PostgreSql, "grö\xc3\x9f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sqltext::storedName(sqltext::splitQualifiedName(c.written).front(), c.kind), c.stored) << c.written;
    // Ignoring case in routine names is separate from folding: MariaDB and SQL Server store Sales
    // as written in the table above, yet match routine names in any case.
    EXPECT_TRUE(sqltext::routineNamesIgnoreCase(DbmsKind::MariaDb));
    EXPECT_TRUE(sqltext::routineNamesIgnoreCase(DbmsKind::SqlServer));
    EXPECT_FALSE(sqltext::routineNamesIgnoreCase(DbmsKind::PostgreSql));
    EXPECT_FALSE(sqltext::routineNamesIgnoreCase(DbmsKind::Oracle));
}

// This rule is stricter than quoteNameWhenNeeded: an accented letter alone is enough to bring the
// quotes, where the other function leaves it bare.
TEST(SqlTextNames, DesktopIdentifiersQuoteAllButPlainNames) {
    EXPECT_EQ(sqltext::desktopIdentifier("_a1"), "_a1");
    EXPECT_EQ(sqltext::desktopIdentifier("1a"), "\"1a\"");
    EXPECT_EQ(sqltext::desktopIdentifier("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(sqltext::desktopIdentifier("\xc3\xa9"), "\"\xc3\xa9\"");
}

struct WordCase {
    std::string_view statement;
    std::string_view word;
    // The offset counts bytes from the start of the statement.
    std::size_t found;  // npos: not found
};

constexpr std::size_t kNone = std::string_view::npos;

// Each statement hides the word somewhere it must not count before showing it in the open. In the
// row with it''s the doubled quote does not end the literal, which runs from 7 to 19, so the word
// is found at 20. In the row with afrom and from_x the word must stand alone, which first happens
// at 21.
const WordCase kWords[] = {
    {"select a from t", "FROM", 9},
    {"select 'from' from t", "from", 14},
    {"select \"from\", [from], `from` from t", "from", 30},
    {"select a -- from\nfrom t", "from", 17},
    {"select /* 'from */ a from t", "from", 21},
    {"select '/* from' , a from t", "from", 21},
    {"select {fn LCASE('from')} from t", "from", 26},
    {"select a::text from t where b = ? and c = :from", "from", 15},
    {"select afrom, from_x from t", "from", 21},
    {"select 'it''s from' from t", "from", 20},
    {"select 'unclosed from", "from", kNone},
    {"select a from t", "where", kNone},
};

TEST(SqlTextScanner, WordsOutsideQuotesAndComments) {
    for (const WordCase& c : kWords) {
        SCOPED_TRACE(std::string(c.statement));
        EXPECT_EQ(sqltext::findWord(c.statement, c.word), c.found);
    }
}

// The tokens leave no gap and do not overlap, blanks included, so joining them gives back the
// text.
TEST(SqlTextScanner, TokensCoverTheTextAndMarkWhatIsUnclosed) {
    const std::string_view text = "a 'b' \"c\" [d] `e` {fn f()} -- g";
    const auto tokens = sqltext::tokenize(text);
    std::size_t at = 0;
    for (const auto& token : tokens) {
        // Each token has to start where the one before it ended; with the check after the loop
        // this proves that the whole text is covered.
        EXPECT_EQ(token.begin, at);
        at = token.end;
    }
    EXPECT_EQ(at, text.size());
    // The text ends inside a line comment, which counts as closed because the end of the text ends
    // it too.
    EXPECT_EQ(sqltext::firstUnclosed(tokens), nullptr);
    for (const std::string_view open : {"x,'y", "x,\"y", "x,[y", "x,`y", "x,/* y"}) {
        const auto unclosed = sqltext::tokenize(open);
        // A null result must stop the test here, as the next check reads through the pointer.
        ASSERT_NE(sqltext::firstUnclosed(unclosed), nullptr) << open;
        // The opening mark stands after the two characters x and comma, so the unclosed token
        // begins at 2.
        EXPECT_EQ(sqltext::firstUnclosed(unclosed)->begin, 2u) << open;
    }
}

// Quoted text, quoted names and comments masked; bracketed names too where asked.
TEST(SqlTextScanner, QuotedStretchesMaskedTheirDelimitersKept) {
    // Masking keeps the byte length, so an offset found in the masked text also holds in the
    // original. The last row shows why brackets matter: when they are not masked, the apostrophe
    // in [it's] opens a literal that ends at the quote before x, and the quote after x then masks
    // everything to the end, newline included.
    const struct {
        std::string_view text, masked, bracketsMasked;
    } cases[] = {
        {"a 'b c' d", "a 'xxx' d", "a 'xxx' d"},
        {"\"x\"\"y\" `z` [w]", "\"xxxx\" `x` [w]", "\"xxxx\" `x` [x]"},
        {"a -- b\nc", "a --xx\nc", "a --xx\nc"},
        {"a /* 'b */ c", "a /*xxxx*/ c", "a /*xxxx*/ c"},
        {"'-- x' y", "'xxxx' y", "'xxxx' y"},
        {"a 'open", "a 'xxxx", "a 'xxxx"},
        {"a /* open", "a /*xxxxx", "a /*xxxxx"},
        {"[x].'y'", "[x].'x'", "[x].'x'"},
        {"[a b].[c]] d] e", "[a b].[c]] d] e", "[xxx].[xxxxx] e"},
        {"'[x]' \"[w]\"", "'xxx' \"xxx\"", "'xxx' \"xxx\""},
        {"a [open", "a [open", "a [xxxx"},
        {"[it's] 'x' -- [c]\nd", "[it'xxx'x'xxxxxxxxx", "[xxxx] 'x' --xxxx\nd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sqltext::maskQuotedStretches(c.text, 'x'), c.masked) << c.text;
        EXPECT_EQ(sqltext::maskQuotedAndBracketed(c.text, 'x'), c.bracketsMasked) << c.text;
    }
    // Where no quoted stretch starts, the end returned is the position that was passed in.
    EXPECT_EQ(sqltext::quotedStretchEnd("ab", 0), 0u);
    // A literal needs its closing quote to count as closed, while a line comment may simply run to
    // the end of the text.
    EXPECT_FALSE(sqltext::quotedStretchAt("'ab", 0).closed);
    EXPECT_TRUE(sqltext::quotedStretchAt("-- ab", 0).closed);
}

TEST(SqlTextCompare, AsciiCaseIgnoredOtherBytesAsTheyAre) {
    // The accented pair differs in its second byte by 0x20, just as an ASCII capital differs from
    // its small letter, so folding by that bit without checking for a letter would wrongly make
    // them equal. In the row ab and abc the part is longer than the text, which must give false
    // for all three.
    const struct {
        std::string_view text, part;
        bool equal, starts, ends;
    } cases[] = {
        {"Data.SQLite", "data.sqlite", true, true, true},
        {"book.DB", ".db", false, false, true},
        {"SQLPrimaryKeys x", "sqlprimarykey", false, true, false},
        {"\xc3\x84"
         "b",
         "\xc3\xa4"
         "B",
         false, false, false},  // only ASCII letters fold
        {"ab", "abc", false, false, false},
        {"", "", true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sqltext::equalsAsciiNoCase(c.text, c.part), c.equal) << c.text;
        EXPECT_EQ(sqltext::startsWithAsciiNoCase(c.text, c.part), c.starts) << c.text;
        EXPECT_EQ(sqltext::endsWithAsciiNoCase(c.text, c.part), c.ends) << c.text;
    }
    EXPECT_EQ(sqltext::trimBlanks(" \t\r\n\v\fa b \n"), "a b");
    // Only the end is trimmed; the leading blank stays.
    EXPECT_EQ(sqltext::trimTrailingBlanks(" a b \t\r\n"), " a b");
}

TEST(SqlTextAliasReferences, BuiltAndParsed) {
    EXPECT_EQ(sqltext::aliasReference("lab", "t"), "[lab].t");
    // Without a name the reference still ends in its dot, ready for a name to be appended.
    EXPECT_EQ(sqltext::aliasReference("lab"), "[lab].");
    const auto parsed = sqltext::parseAliasReference("[lab].\"Order Details\"");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->alias, "lab");
    // The alias loses its brackets, but the name is handed back as written, quotes included.
    EXPECT_EQ(parsed->name, "\"Order Details\"");
    // The dot must follow the closing bracket directly, and a text without a bracketed alias is no
    // reference at all.
    EXPECT_FALSE(sqltext::parseAliasReference("[lab] t"));
    EXPECT_FALSE(sqltext::parseAliasReference("t"));
}

TEST(SqlTextDbmsKind, FromDbmsNameThenDriver) {
    // The product name decides first, so MySQL reached through libmaodbc.so stays MySql, and that
    // driver means MariaDb only when the name is empty. The match for ACCESS depends on case, so
    // access gives Other.
    const struct {
        std::string_view dbms;
        std::string_view driver;
        DbmsKind kind;
    } cases[] = {
        {"ACCESS", "", DbmsKind::Access},
        {"access", "", DbmsKind::Other},
        {"Microsoft SQL Server", "", DbmsKind::SqlServer},
        {"Oracle", "", DbmsKind::Oracle},
        {"DB2/LINUXX8664", "", DbmsKind::Db2},
        {"SQL Anywhere", "", DbmsKind::Sybase},
        {"Adaptive Server Enterprise (Sybase)", "", DbmsKind::Sybase},
        {"PostgreSQL", "psqlodbcw.so", DbmsKind::PostgreSql},
        {"MariaDB", "libmaodbc.so", DbmsKind::MariaDb},
        {"MySQL", "libmaodbc.so", DbmsKind::MySql},
        {"SQLite", "libsqlite3odbc.so", DbmsKind::Sqlite},
        {"", "libmaodbc.so", DbmsKind::MariaDb},
        {"", "", DbmsKind::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(sqltext::dbmsKindOf(c.dbms, c.driver), c.kind) << c.dbms << " " << c.driver;
    EXPECT_TRUE(sqltext::isNamedDbms(DbmsKind::Sybase));
    // Having a kind of its own does not make a product a named one.
    EXPECT_FALSE(sqltext::isNamedDbms(DbmsKind::PostgreSql));
}

TEST(SqlTextConnectionStrings, StrictReadingRefusesWhatLenientReadingPassesOver) {
    // The strict reader refuses, in this order, a brace left open, a piece without an equals sign,
    // an empty key and text after a closing brace.
    for (const char* text : {"DSN={pg", "DSN=pg;junk", "=x", "DSN={pg} x"})
        EXPECT_THROW(sqltext::ConnectionString::parse(text), sqltext::ConnectionStringError) << text;
    // The lenient reader drops the piece junk and the text after {pg}, keeps both PWD pairs in
    // their order, and reads the doubled brace as one, giving b}c.
    const sqltext::ConnectionPairs pairs = sqltext::readConnectionPairs("junk;DSN={pg} x;PWD=a;PWD={b}}c");
    const sqltext::ConnectionPairs expected = {{"DSN", "pg"}, {"PWD", "a"}, {"PWD", "b}c"}};
    EXPECT_EQ(pairs, expected);
}

// Each value would be misread if written carelessly: a;b would end at the semicolon, and outer
// blanks or braces could be lost. Reading with pwd also shows that keys ignore case.
TEST(SqlTextConnectionStrings, ValuesWrittenBackReadAsThemselves) {
    for (const std::string value : {"plain", "a;b", "{x}", "a}}b", " blank ", "", "o'k", "'q", "\"x\""}) {
        sqltext::ConnectionString string;
        string.set("PWD", value);
        string.set("DSN", "pg");
        EXPECT_EQ(sqltext::ConnectionString::parse(string.text()).value("pwd"), value) << string.text();
    }
}

// For a reader that ends a plain value at a blank too, a blank anywhere takes braces.
TEST(SqlTextConnectionStrings, BlanksInsideTakeBracesWhereTheyEndAValue) {
    using sqltext::ValueEnd;
    EXPECT_EQ(sqltext::connectionStringValue("a b"), "a b");
    EXPECT_EQ(sqltext::connectionStringValue("a b", ValueEnd::SemicolonOrBlank), "{a b}");
    EXPECT_EQ(sqltext::connectionStringValue("a\tb", ValueEnd::SemicolonOrBlank), "{a\tb}");
    // Plus and percent signs are written as they are, with no URL encoding.
    EXPECT_EQ(sqltext::connectionStringValue("a+b%41", ValueEnd::SemicolonOrBlank), "a+b%41");
    // The closing brace is doubled and the whole then wrapped, which makes three at the end.
    EXPECT_EQ(sqltext::connectionStringValue("x}", ValueEnd::SemicolonOrBlank), "{x}}}");
}

}  // namespace
