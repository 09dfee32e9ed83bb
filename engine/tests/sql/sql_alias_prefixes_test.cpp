/*
 * Checks the text functions that deal with alias prefixes, a bracketed name followed directly by a
 * dot. RemoveAliasPrefixes and LowerAliasPrefixes change the string they are given, while
 * PrefixIdentifiers returns a new one with a table prefix before the column names of a condition.
 * They work by scanning the text, so most cases are about what must stay as it is.
 */
#include "zelk/sql_alias_prefixes.h"

#include <gtest/gtest.h>

using namespace zelk;

// A prefix runs from the nearest open bracket to "].", so [a[b].c loses just [b]. and becomes [ac.
// Brackets with no dot after them stay, as does quoted text, even when its quote is never closed.
TEST(AliasPrefixesTest, Remove) {
    struct Case {
        std::string text, result;
    };
    const std::vector<Case> cases = {
        {"select [A].t.c from [A].t where n = '[x].y'", "select t.c from t where n = '[x].y'"},
        {"select \"[q].c\" from [Sales DB].orders", "select \"[q].c\" from orders"},
        {"select [c] from [a].t", "select [c] from t"},
        {"select [a[b].c", "select [ac"},
        {"[a].", ""},
        {"x]. y", "x]. y"},
        {"select 'unclosed [a].t", "select 'unclosed [a].t"},
        {"insert into [b].t select * from [a].s, [\xC3\xA9t\xC3\xA9].u", "insert into t select * from s, u"},
        {"[a]", "[a]"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        RemoveAliasPrefixes(text);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

// Lowering, unlike removal, also reaches into quoted text: '[X].Y' becomes '[x].Y'. A "]." with no
// bracket open before it is passed over, and the scan goes on to the next prefix.
TEST(AliasPrefixesTest, Lower) {
    std::string text = "select [Sales].T.C from [SALES].T where n = '[X].Y' and [Z]";
    LowerAliasPrefixes(text);
    EXPECT_EQ(text, "select [sales].T.C from [sales].T where n = '[x].Y' and [Z]");
    std::string noOpen = "a]. [B].c";
    LowerAliasPrefixes(noOpen);
    EXPECT_EQ(noOpen, "a]. [b].c");
}

// Context decides what counts as a column. A word before a parenthesis is a function even with a
// blank between, date before a literal is a type, and time before > is a column. The split literal
// around \x9F keeps the following e from being read as part of the hex escape.
TEST(AliasPrefixesTest, PrefixIdentifiers) {
    struct Case {
        std::string expression, result;
    };
    const std::vector<Case> cases = {
        {"a > 1 and upper(b) like 'x'", "t.a > 1 and upper(t.b) like 'x'"},
        {"Amount BETWEEN 10 AND 20 or Note is NOT NULL", "t.Amount BETWEEN 10 AND 20 or t.Note is NOT NULL"},
        {"Code IN ('a', 'b') Or Code Is Null", "t.Code IN ('a', 'b') Or t.Code Is Null"},
        {"d >= #2024-01-31# and name = \"O'Neil\"", "t.d >= #2024-01-31# and t.name = \"O'Neil\""},
        {"len (code)=3", "len (t.code)=3"},
        {"x_1+1e5*k2", "t.x_1+1e5*t.k2"},
        {"city = 'K\xC3\xB6ln'", "t.city = 'K\xC3\xB6ln'"},
        {"a = 'open", "t.a = 'open"},
        // Words of conditions, qualified names, types, escapes and quoted names.
        {"x is null and y IS NOT true", "t.x is null and t.y IS NOT true"},
        {"Flag = FALSE or exists(select 1)", "t.Flag = FALSE or exists(select 1)"},
        {"case when a > 0 then b else c end = 1", "case when t.a > 0 then t.b else t.c end = 1"},
        {"cast(a as integer) > 2 and b::date < DATE '2024-01-01'",
         "cast(t.a as integer) > 2 and t.b::date < DATE '2024-01-01'"},
        {"day >= {d '2024-01-31'} and {fn ucase(name)} = 'X'",
         "t.day >= {d '2024-01-31'} and {fn ucase(t.name)} = 'X'"},
        {"u.x = 1 and [Order Id] > 2 and `a b` < 3", "u.x = 1 and t.[Order Id] > 2 and t.`a b` < 3"},
        {"G\xC3\xB6\xC3\x9F"
         "e > 1 and _x < 2",
         "t.G\xC3\xB6\xC3\x9F"
         "e > 1 and t._x < 2"},
        {"name like 'a%' escape '!' and t2 between 1 and 2", "t.name like 'a%' escape '!' and t.t2 between 1 and 2"},
        {"x collate nocase = 'a' and time > '10:30'", "t.x collate nocase = 'a' and t.time > '10:30'"},
        {"arr[1] = 2 and note = 'it''s'", "t.arr[1] = 2 and t.note = 'it''s'"},
    };
    for (const Case& c : cases) EXPECT_EQ(PrefixIdentifiers(c.expression, "t."), c.result) << c.expression;
}

TEST(AliasPrefixesTest, LongStatements) {
    std::string statement = "select 1";
    // Adds 40000 prefixes, about 400000 characters, so that a removal whose cost grows with the
    // square of the length would be felt. Each item shrinks from ", [a].t0.c" to ", t0.c".
    for (int i = 0; i < 40000; ++i) statement += ", [a].t" + std::to_string(i % 10) + ".c";
    RemoveAliasPrefixes(statement);
    EXPECT_EQ(statement.find('['), std::string::npos);
    EXPECT_EQ(statement.substr(0, 20), "select 1, t0.c, t1.c");
}
