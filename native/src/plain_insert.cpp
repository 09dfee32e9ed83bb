/*
 * Recognises statements plain enough to be widened or rebound: an INSERT of one row of markers, an
 * UPDATE of markers by key, and a statement that ends in key conditions. The parsers drive one
 * InsertReader from left to right and give up at the first thing they do not expect, so a
 * statement with literals or expressions among its values yields nothing. A failed keyword or
 * symbol consumes only blanks, which lets the parsers probe for optional parts and repeat lists.
 * Names and rows are kept as written.
 */
#include "plain_insert.h"

#include <algorithm>
#include <cctype>

#include "automation/vb_text.h"
#include "sql_clauses.h"
#include "sql_text.h"

namespace vumo {
namespace {

// Reads the statement left to right; every step either consumes what it expects or fails.
class InsertReader {
public:
    explicit InsertReader(std::string_view text) : text_(text) {}

    size_t position() const { return pos_; }
    bool atEnd() {
        skipBlanks();
        // One closing semicolon is allowed; anything after it but blanks makes the statement fail.
        if (pos_ < text_.size() && text_[pos_] == ';') ++pos_;
        skipBlanks();
        return pos_ == text_.size();
    }

    // The keyword, followed by a blank or (for joined) any character that cannot continue it.
    bool keyword(std::string_view word) {
        skipBlanks();
        if (text_.size() - pos_ < word.size() || !automation::equalsNoCase(text_.substr(pos_, word.size()), word))
            return false;
        const size_t end = pos_ + word.size();
        // Refuses a longer word that merely starts with the keyword: "VALUES(" passes, "VALUES2"
        // does not.
        if (end < text_.size() && isNameCharacter(text_[end])) return false;
        pos_ = end;
        return true;
    }

    bool symbol(char c) {
        skipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    // A name of dotted parts, each bare or quoted ("...", `...` or [...]); its text as written.
    std::optional<std::string_view> name() {
        skipBlanks();
        const size_t start = pos_;
        // Blanks are skipped only before the first part, so "main.t" is one name, while "main . t"
        // ends after "main".
        do {
            if (!namePart()) return std::nullopt;
        } while (dot());
        return text_.substr(start, pos_ - start);
    }

    void skipBlanks() {
        while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
    }

private:
    bool dot() {
        if (pos_ >= text_.size() || text_[pos_] != '.') return false;
        ++pos_;
        return true;
    }

    static bool isNameCharacter(char c) {
        // isalnum is undefined for negative values, which a plain char may hold; bytes from 0x80
        // up count as name characters, so UTF-8 names pass unquoted.
        const auto byte = static_cast<unsigned char>(c);
        return std::isalnum(byte) || c == '_' || c == '$' || byte >= 0x80;
    }

    bool namePart() {
        if (pos_ >= text_.size()) return false;
        const char open = text_[pos_];
        if (open == '"' || open == '`' || open == '[') return quotedPart(open == '[' ? ']' : open);
        const size_t start = pos_;
        while (pos_ < text_.size() && isNameCharacter(text_[pos_])) ++pos_;
        return pos_ > start;
    }

    // A doubled closing quote stands for itself.
    bool quotedPart(char close) {
        for (size_t at = pos_ + 1; at < text_.size(); ++at) {
            if (text_[at] != close) continue;
            // Doubling applies to " and ` only; a bracketed name ends at its first "]".
            if (at + 1 < text_.size() && text_[at + 1] == close && close != ']') {
                ++at;
                continue;
            }
            // An empty quoted name is refused.
            if (at == pos_ + 1) return false;
            pos_ = at + 1;
            return true;
        }
        return false;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

// Expects rows of at least 1, as the first row is written regardless. With the row "(?, ?)" and 3
// rows, the head is followed by "(?, ?), (?, ?), (?, ?)".
std::string PlainInsert::withRows(int rows) const {
    std::string text;
    text.reserve(head.size() + static_cast<size_t>(rows) * (row.size() + 2));
    text += head;
    text += row;
    for (int i = 1; i < rows; ++i) {
        text += ", ";
        text += row;
    }
    return text;
}

// "INSERT INTO t (a, b) VALUES (?, ?);" gives the columns "a, b", 2 markers, the row "(?, ?)" and
// a head that ends with the blank after VALUES. Without a column list, columns stays as
// PlainInsert sets it.
std::optional<PlainInsert> parsePlainInsert(std::string_view statement) {
    InsertReader reader(statement);
    if (!reader.keyword("INSERT") || !reader.keyword("INTO")) return std::nullopt;
    const std::optional<std::string_view> table = reader.name();
    if (!table) return std::nullopt;
    PlainInsert insert;
    insert.table = std::string(*table);
    if (reader.symbol('(')) {
        reader.skipBlanks();
        const size_t start = reader.position();
        do {
            if (!reader.name()) return std::nullopt;
        } while (reader.symbol(','));
        const size_t end = reader.position();
        if (!reader.symbol(')')) return std::nullopt;
        insert.columns = std::string(statement.substr(start, end - start));
    }
    if (!reader.keyword("VALUES")) return std::nullopt;
    reader.skipBlanks();
    const size_t rowStart = reader.position();
    if (!reader.symbol('(')) return std::nullopt;
    do {
        if (!reader.symbol('?')) return std::nullopt;
        ++insert.markers;
    } while (reader.symbol(','));
    if (!reader.symbol(')')) return std::nullopt;
    // Taken before atEnd moves on, so that a closing semicolon stays out of the row that withRows
    // repeats.
    const size_t rowEnd = reader.position();
    if (!reader.atEnd()) return std::nullopt;
    insert.head = std::string(statement.substr(0, rowStart));
    insert.row = std::string(statement.substr(rowStart, rowEnd - rowStart));
    return insert;
}

namespace {

// "column = ?", the column's text as written.
std::optional<std::string> markerComparison(InsertReader& reader) {
    const std::optional<std::string_view> column = reader.name();
    if (!column || !reader.symbol('=') || !reader.symbol('?')) return std::nullopt;
    return std::string(*column);
}

bool hasRepeatedColumn(const PlainUpdate& update) {
    // Set and key columns are checked together without regard to case, so "SET a = ? WHERE A = ?"
    // counts as a repeat; sorting brings equal names side by side.
    std::vector<std::string> all = update.setColumns;
    all.insert(all.end(), update.keyColumns.begin(), update.keyColumns.end());
    for (std::string& column : all) column = automation::UCase(column);
    std::sort(all.begin(), all.end());
    return std::adjacent_find(all.begin(), all.end()) != all.end();
}

// After WHERE: "column = ? AND ..." to the statement's end, or the same between parentheses.
bool readKeyConditions(InsertReader& reader, std::vector<std::string>& columns, bool& parenthesised) {
    parenthesised = reader.symbol('(');
    do {
        std::optional<std::string> column = markerComparison(reader);
        if (!column) return false;
        columns.push_back(std::move(*column));
    } while (reader.keyword("AND"));
    if (parenthesised && !reader.symbol(')')) return false;
    // The conditions must reach the statement's end: an OR, or an ORDER BY after them, makes the
    // whole reading fail.
    return reader.atEnd();
}

}  // namespace

std::optional<PlainUpdate> parsePlainUpdate(std::string_view statement) {
    InsertReader reader(statement);
    if (!reader.keyword("UPDATE")) return std::nullopt;
    const std::optional<std::string_view> table = reader.name();
    if (!table || !reader.keyword("SET")) return std::nullopt;
    PlainUpdate update;
    update.table = std::string(*table);
    do {
        std::optional<std::string> column = markerComparison(reader);
        if (!column) return std::nullopt;
        update.setColumns.push_back(std::move(*column));
    } while (reader.symbol(','));
    bool parenthesised = false;
    // The parentheses are accepted but not recorded, as the result holds only the table and its
    // columns.
    if (!reader.keyword("WHERE") || !readKeyConditions(reader, update.keyColumns, parenthesised)) return std::nullopt;
    if (hasRepeatedColumn(update)) return std::nullopt;
    return update;
}

std::optional<KeyConditions> parseKeyConditions(std::string_view statement) {
    size_t where = kNone;
    // The last WHERE counts, since an earlier one may belong to a subquery. In "UPDATE t SET a =
    // (SELECT b FROM u WHERE c = ?) WHERE k = ?" the key is k, and markersBefore is 1. The 5 is
    // the length of the word.
    for (size_t at = findKeyword(statement, "WHERE"); at != kNone; at = findKeyword(statement, "WHERE", at + 5))
        where = at;
    if (where == kNone) return std::nullopt;
    KeyConditions conditions;
    conditions.start = where + 5;
    InsertReader reader(statement.substr(conditions.start));
    if (!readKeyConditions(reader, conditions.columns, conditions.parenthesised)) return std::nullopt;
    // Key condition i, from 0, therefore takes marker markersBefore + i of the statement.
    conditions.markersBefore = static_cast<size_t>(countOutsideQuotes(statement.substr(0, where), '?'));
    return conditions;
}

bool isKeyedWrite(std::string_view statement) {
    // A SELECT may have key conditions too, so the first word is tested as well.
    return (startsWithKeyword(statement, "UPDATE") || startsWithKeyword(statement, "DELETE")) &&
           parseKeyConditions(statement).has_value();
}

}  // namespace vumo
