/*
 * Reads "key=value;key=value" text into pairs and writes pairs back so that they read the same.
 * One cursor-based reader serves both the strict parse, which throws at the first fault, and the
 * lenient listing, which passes over faults. Keys compare without regard to ASCII case, and pairs
 * keep the order in which they were first set. Writing puts a value in braces wherever the reader
 * would otherwise cut, trim or unquote it.
 */
#include "sqltext/connection_string.h"

#include "sqltext/scanner.h"

#include <algorithm>

namespace sqltext {
namespace {

enum class Faults { Refused, Tolerated };

std::string trimmed(std::string_view text) { return std::string(trimBlanks(text)); }

// Reads the pairs of a connection string one by one; a fault either throws or is passed over.
class PairReader {
public:
    PairReader(std::string_view text, Faults faults) : text_(text), faults_(faults) {}

    // The next pair, or nothing at the end of the text.
    std::optional<std::pair<std::string, std::string>> next() {
        while (pos_ < text_.size()) {
            if (text_[pos_] == ';' || text_[pos_] == ' ') {
                ++pos_;
                continue;
            }
            const std::size_t equals = text_.find('=', pos_);
            const std::size_t semicolon = text_.find(';', pos_);
            // When faults are tolerated, a stretch without "=" must not swallow the next pair: in
            // "abc;x=1" the semicolon comes before the "=", so "abc" is skipped and reading goes
            // on at "x".
            if (equals == std::string_view::npos || (faults_ == Faults::Tolerated && semicolon < equals)) {
                fault("\"" + trimmed(text_.substr(pos_)) + "\" has no value");
                pos_ = semicolon == std::string_view::npos ? text_.size() : semicolon + 1;
                continue;
            }
            std::string key = trimmed(text_.substr(pos_, equals - pos_));
            // A tolerated fault still yields the pair, with an empty key.
            if (key.empty()) fault("a value has no name");
            pos_ = equals + 1;
            std::string value = readValue();
            return std::pair{std::move(key), std::move(value)};
        }
        return std::nullopt;
    }

private:
    void fault(const std::string& why) const {
        if (faults_ == Faults::Refused) throw ConnectionStringError(why);
    }

    // A value in braces ("}}" stands for "}"), in quotes (the quote doubled), or up to ";".
    std::string readValue() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        // Just the first character after the blanks decides: "a{b" is read as plain text up to the
        // semicolon.
        if (pos_ < text_.size() && (text_[pos_] == '{' || text_[pos_] == '"' || text_[pos_] == '\''))
            return readClosed();
        std::size_t end = text_.find(';', pos_);
        if (end == std::string_view::npos) end = text_.size();
        std::string value = trimmed(text_.substr(pos_, end - pos_));
        pos_ = end;
        return value;
    }

    std::string readClosed() {
        ClosedValue read = readClosedValue(text_, pos_);
        pos_ = read.end;
        if (read.closed)
            skipToSemicolon();
        else
            fault("a value is not closed");
        return std::move(read.value);
    }

    // Stops on the semicolon itself, which next() then passes over as a separator.
    void skipToSemicolon() {
        for (; pos_ < text_.size() && text_[pos_] != ';'; ++pos_)
            if (text_[pos_] != ' ') fault("text after a closed value");
    }

    std::string_view text_;
    Faults faults_;
    std::size_t pos_ = 0;
};

}  // namespace

ConnectionString ConnectionString::parse(std::string_view text) {
    ConnectionString string;
    // Pairs go through set(), so a repeated key keeps its first place and spelling but takes the
    // last value: "A=1;a=2" holds A with 2.
    PairReader reader(text, Faults::Refused);
    while (auto pair = reader.next()) string.set(pair->first, std::move(pair->second));
    return string;
}

std::optional<std::string> ConnectionString::value(std::string_view key) const {
    for (const auto& [name, value] : pairs_)
        if (equalsAsciiNoCase(name, key)) return value;
    return std::nullopt;
}

void ConnectionString::set(std::string_view key, std::string value) {
    for (auto& pair : pairs_) {
        if (equalsAsciiNoCase(pair.first, key)) {
            pair.second = std::move(value);
            return;
        }
    }
    pairs_.emplace_back(std::string(key), std::move(value));
}

void ConnectionString::remove(std::string_view key) {
    std::erase_if(pairs_, [&](const auto& pair) { return equalsAsciiNoCase(pair.first, key); });
}

std::string ConnectionString::text() const {
    std::string text;
    for (const auto& [key, value] : pairs_) {
        if (!text.empty()) text += ';';
        text += key + '=' + connectionStringValue(value);
    }
    return text;
}

// Unlike parse, repeated keys stay as separate pairs, in the order of the text.
ConnectionPairs readConnectionPairs(std::string_view text) {
    ConnectionPairs pairs;
    PairReader reader(text, Faults::Tolerated);
    while (auto pair = reader.next()) pairs.push_back(std::move(*pair));
    return pairs;
}

// Requires open to be a valid offset, as text[open] is read unchecked. For "{a}}b}" the value is
// "a}b" and end is 6.
ClosedValue readClosedValue(std::string_view text, std::size_t open) {
    const char close = text[open] == '{' ? '}' : text[open];
    ClosedValue read;
    for (std::size_t pos = open + 1; pos < text.size(); ++pos) {
        if (text[pos] != close) {
            read.value += text[pos];
        } else if (pos + 1 < text.size() && text[pos + 1] == close) {
            read.value += close;
            ++pos;
        } else {
            read.end = pos + 1;
            read.closed = true;
            return read;
        }
    }
    // Without a closing character the value is all the remaining text, and closed keeps its
    // default.
    read.end = text.size();
    return read;
}

std::string connectionStringValue(std::string_view value, ValueEnd end) {
    const std::string_view closing = end == ValueEnd::Semicolon ? ";{}" : ";{} \t";
    // Outer blanks would be trimmed on reading, and a leading quote would be taken as the start of
    // a quoted value, so both need braces. An empty value is written as nothing.
    const bool braces = value.find_first_of(closing) != std::string_view::npos || value != trimBlanks(value) ||
                        value.starts_with('"') || value.starts_with('\'');
    return braces ? bracedConnectionValue(value) : std::string(value);
}

std::string bracedConnectionValue(std::string_view value) {
    std::string text = "{";
    // Just the closing brace is doubled, since "{" has no meaning inside braces: "a;b}" becomes
    // "{a;b}}}".
    for (const char c : value) text += c == '}' ? std::string("}}") : std::string(1, c);
    return text + '}';
}

}  // namespace sqltext
