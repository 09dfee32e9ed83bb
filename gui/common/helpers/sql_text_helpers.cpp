/*
 * Text helpers for SQL statements: filling placeholders, finding and replacing words, trimming,
 * quoting names and building a query for Oracle's compile errors. Positions that callers pass or
 * get count from 1, as in VB, while string indexes inside the code count from 0, hence the many
 * offsets by 1 or 2. Much of the work is handed to the automation, sqltext and zelk helpers.
 * IsPlSqlBlock rests on ContainsWordOutsideQuotes, which splits the text at its quoted stretches
 * and gives the pieces to HasStatementWord.
 */
#include "common/helpers/sql_text_helpers.h"

#include "zelk/blank_trimming.h"
#include "zelk/sql_char_classes.h"
#include "zelk/sql_keyword_search.h"

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"
#include "automation/vb_text.h"
#include "sqltext/dbms_kind.h"
#include "sqltext/identifiers.h"
#include "sqltext/scanner.h"
#include "zelk/text_values.h"

namespace tarnwick {

using automation::CompareMethod;
using automation::InStr;
using automation::UCase;

// Each value fills the next marker from the left. The search goes on behind the inserted text, so
// a marker inside a value is left alone: "x=? or y=?" with the values "?" and 5 gives "x=? or
// y=5". Surplus values are ignored and surplus markers stay.
void FillPlaceholders(std::string& text, std::string_view marker, const std::vector<automation::Variant>& values) {
    std::size_t position = 1;
    for (const automation::Variant& value : values) {
        const std::size_t found = InStr(position, text, marker);
        if (found == 0) return;
        const std::string valueText = value.toString();
        text.replace(found - 1, marker.size(), valueText);
        position = found + valueText.size();
    }
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
    return automation::Replace(text, find, replacement);
}

// Searches forward again and again, each time one character after the last hit, so overlapping
// hits count: "aa" in "aaa" gives 2. When nothing is found the result is start - 1, which is 0 for
// a start of 1 or less.
std::int16_t FindLastOccurrence(std::int16_t start, std::string_view text, std::string_view find) {
    constexpr std::size_t kLargestPosition = 32767;
    std::size_t position = start <= 0 ? 1 : static_cast<std::size_t>(start);
    while (const std::size_t found = InStr(position, text, find)) {
        // A hit at 32767 or beyond raises Overflow, so the cast to 16 bits below cannot wrap.
        if (found >= kLargestPosition) automation::raiseRuntimeError(automation::vb_error::kOverflow);
        position = found + 1;
    }
    return static_cast<std::int16_t>(position - 1);
}

// The search resumes behind the replacement, so a replacement that contains the word itself is not
// replaced again and the loop comes to an end.
std::string ReplaceWholeWord(std::string_view text, std::string_view word, std::string_view replacement) {
    std::string result(text);
    for (std::size_t start = 1; start <= result.size();) {
        const std::size_t found = zelk::FindSqlKeywordAnyLength(start, result, word);
        if (found == 0) break;
        result.replace(found - 1, word.size(), replacement);
        start = found + replacement.size();
    }
    return result;
}

// Carriage returns go first, so an existing CR LF stays one break instead of gaining a second CR.
// A carriage return without a line feed disappears.
std::string NormalizeLineBreaks(std::string_view text) {
    return automation::Replace(automation::Replace(text, "\r", ""), "\n", "\r\n");
}

// The result ends with a NUL character that counts in its size: an empty text gives a string of
// length 1.
std::string StripCarriageReturns(std::string_view text) {
    std::string result = automation::Replace(text, "\r", "");
    result.push_back('\0');
    return result;
}

std::string TrimWhitespace(std::string_view text) { return zelk::TrimBlankChars(text); }

std::string TrimWhitespaceRight(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && zelk::isWhitespaceChar(text[end - 1])) --end;
    return std::string(text.substr(0, end));
}

// SkipBlanks counts from 1 and substr from 0, hence the 1 taken off.
std::string TrimWhitespaceLeft(std::string_view text) {
    return std::string(text.substr(zelk::SkipBlanks(text, 1) - 1));
}

// These five tests compare the one kind that dbmsKindOf finds for the name, so no two of them are
// true for the same name.
bool DbmsIsOracle(std::string_view dbmsName) { return sqltext::dbmsKindOf(dbmsName) == sqltext::DbmsKind::Oracle; }
bool DbmsIsSqlServer(std::string_view dbmsName) {
    return sqltext::dbmsKindOf(dbmsName) == sqltext::DbmsKind::SqlServer;
}
bool DbmsIsAccess(std::string_view dbmsName) { return sqltext::dbmsKindOf(dbmsName) == sqltext::DbmsKind::Access; }
bool DbmsIsDb2(std::string_view dbmsName) { return sqltext::dbmsKindOf(dbmsName) == sqltext::DbmsKind::Db2; }
bool DbmsIsSybase(std::string_view dbmsName) { return sqltext::dbmsKindOf(dbmsName) == sqltext::DbmsKind::Sybase; }

const std::set<std::string, std::less<>>& ReservedWords() { return sqltext::reservedWords(); }

bool IsReservedWord(std::string_view word) { return sqltext::isReservedWord(word); }

std::string QuoteIdentifier(std::string_view name) { return QuoteIdentifier(name, "\""); }

std::string QuoteIdentifier(std::string_view name, std::string_view quoteChar) {
    return sqltext::quoteNameWhenNeeded(name, quoteChar);
}

std::string QuoteIdentifier(std::string_view name, std::string_view quoteChar, std::string_view dbmsName) {
    return sqltext::quoteNameWhenNeeded(name, quoteChar, sqltext::dbmsKindOf(dbmsName));
}

// Either word is enough; their order and pairing are not checked.
bool IsPlSqlBlock(std::string_view text) {
    return ContainsWordOutsideQuotes(text, "BEGIN") || ContainsWordOutsideQuotes(text, "END");
}

// Only the pieces between quoted stretches are searched. Each piece is a text of its own, so a
// word that touches a quote still counts as whole there.
bool ContainsWordOutsideQuotes(std::string_view text, std::string_view word) {
    std::size_t segment = 0;
    for (std::size_t i = 0; i < text.size();) {
        const sqltext::Stretch quoted = sqltext::quotedStretchAt(text, i);
        // An end equal to i means that no quoted stretch begins here.
        if (quoted.end == i) {
            ++i;
            continue;
        }
        // A quote that is never closed gives false at once, before the piece in front of it is
        // searched.
        if (!quoted.closed) return false;
        if (HasStatementWord(text.substr(segment, i - segment), word)) return true;
        i = segment = quoted.end;
    }
    return HasStatementWord(text.substr(segment), word);
}

// A hit counts when it begins the text or follows white space, and is followed by white space,
// "(", ";" or the end. In "pending end;" the hit at 2 fails because "p" precedes it, and the one
// at 9 counts. An empty word is refused first, since the search would never move past it.
bool HasStatementWord(std::string_view text, std::string_view word) {
    if (word.empty()) return false;
    for (std::size_t found = InStr(text, word, CompareMethod::Text); found != 0;
         found = InStr(found + word.size(), text, word, CompareMethod::Text)) {
        const bool startsWord = found == 1 || zelk::isWhitespaceChar(text[found - 2]);
        const std::size_t after = found + word.size();
        const bool endsWord = after > text.size() || text[after - 1] == '(' || text[after - 1] == ';' ||
                              zelk::isWhitespaceChar(text[after - 1]);
        if (startsWord && endsWord) return true;
    }
    return false;
}

// Only the first length characters of the word matter, and case counts: "SELECT" at position 3
// matches "LEFT" for length 2, because both cuts are "LE".
bool MatchAt(std::string_view text, std::string_view word, std::size_t position, std::size_t length) {
    return automation::Mid(text, position, length) == automation::Left(word, length);
}

namespace {

// The next word of the head and whether a white character follows it inside the head.
struct HeadWord {
    std::string text;
    bool whiteAfter = false;
};

// The position is carried from one call to the next, so the words must be read in their order in
// the head. An empty text means that no word was left.
HeadWord nextHeadWord(std::string_view head, std::size_t& position) {
    HeadWord word;
    word.text = zelk::NextBlankToken(head, position);
    word.whiteAfter = !word.text.empty() && position <= head.size() + 1;
    return word;
}

// The object name: the word up to its first "(".
std::string nameOf(const HeadWord& word) { return word.text.substr(0, word.text.find('(')); }

}  // namespace

// Reads CREATE, an optional OR REPLACE, the type and the name, and gives "" as soon as a word does
// not fit. "create or replace function f(x number)" asks for the errors of NAME F and TYPE
// FUNCTION.
std::string MakeOraErrorQuery(std::string_view statement) {
    // Oracle keeps unquoted names and the object types in upper case, so the head is raised to
    // match them. Only 100 characters are read, so the name must end within them.
    const std::string head = UCase(automation::Left(statement, 100));
    std::size_t position = 1;
    const HeadWord create = nextHeadWord(head, position);
    if (create.text != "CREATE" || !create.whiteAfter) return {};

    HeadWord typeWord = nextHeadWord(head, position);
    if (typeWord.text == "OR" && typeWord.whiteAfter) {
        const HeadWord replace = nextHeadWord(head, position);
        if (replace.text != "REPLACE" || !replace.whiteAfter) return {};
        typeWord = nextHeadWord(head, position);
    }
    if (typeWord.text.empty()) return {};
    std::string type = typeWord.text;

    HeadWord nameWord = nextHeadWord(head, position);
    if (nameWord.text.empty()) return {};
    std::string name = nameOf(nameWord);
    // BODY in the name's place belongs to the type: "CREATE PACKAGE BODY pk AS" gives the type
    // PACKAGE BODY, and the next word, PK, is the name.
    if (name == "BODY") {
        type += " BODY";
        nameWord = nextHeadWord(head, position);
        if (nameWord.text.empty()) return {};
        name = nameOf(nameWord);
    }
    return "SELECT TO_CHAR(LINE)||'/'||TO_CHAR(POSITION) \"Line/Pos\", TEXT \"Error\" FROM USER_ERRORS WHERE NAME=" +
           zelk::TextLiteral(name) + " AND TYPE=" + zelk::TextLiteral(type);
}

std::string UnquoteName(std::string_view text) { return sqltext::unquoteName(text); }

}  // namespace tarnwick
