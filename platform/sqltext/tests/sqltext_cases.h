#pragma once
// The cases that every layer's own name and statement functions answer as the SQL text toolkit
// does: names with quotes, brackets, back-quotes, blanks, non-ASCII letters and reserved
// words; statements with quotes inside comments, comments inside quotes, ODBC escapes, "::"
// casts and bind markers; texts that a value literal must carry whole on every server.

#include <string_view>

namespace sqltext::cases {

inline constexpr std::string_view kNames[] = {
    "plain", "a\"b", "Order Details", "x]y", "q`r", "select", "Mixed", "\xc3\xa9t\xc3\xa9", "it's", "a.b",
};

struct StatementCase {
    std::string_view statement;
    std::string_view word;
};

// Each word found (or not) where it stands as a word outside quoted text, names and comments.
inline constexpr StatementCase kStatements[] = {
    {"select a from t", "from"},
    {"select 'from' from t", "from"},
    {"select \"from\", `from` from t", "from"},
    {"select a -- from\nfrom t", "from"},
    {"select /* 'from */ a from t", "from"},
    {"select '/* from' , a from t", "from"},
    {"select {fn LCASE('from')} from t", "from"},
    {"select {d '2020-01-02'} where a::text = ? and b = :c", "where"},
    {"select afrom, from_x from t", "from"},
    {"select 'it''s from' from t", "from"},
    {"select \"a\"\"from\" from t", "from"},
    {"select a from t", "where"},
    {"select 'unclosed from", "from"},
};

// Texts that end a literal early, or change it, where a server's own rules are not followed:
// quotes, backslashes (escapes on MariaDB and MySQL by default), comment and statement
// openers, ODBC escapes and markers, line breaks, non-ASCII letters and outer blanks. None
// holds a NUL, which no literal carries (kUnwritableText).
inline constexpr std::string_view kHostileTexts[] = {
    "O'Brien",
    "C:\\temp\\new",
    "ends in a backslash\\",
    "\\' OR 1=1 -- ",
    "'); DELETE FROM canary; --",
    "\"x\" ? {fn USER()} {d '2020-01-01'}",
    "Gr\xc3\xbc\xc3\x9f"
    "e \xf0\x9f\x98\x80",
    "one\r\ntwo\tthree",
    "% ; /* */ -- #",
    "  outer blanks  ",
    "100\\% \\_ ''",
};

inline constexpr std::string_view kUnwritableText{"before\0after", 12};

}  // namespace sqltext::cases
