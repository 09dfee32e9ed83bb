#pragma once
// ODBC connection strings: "key=value" pairs separated by ";", a value optionally in braces
// ("}}" inside stands for "}") or quotes; read strictly for connecting, leniently for finding
// the credentials of any text, and written back with braces where a value needs them.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sqltext {

// A connection string that cannot be read; what() is the reason ("a value is not closed").
class ConnectionStringError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using ConnectionPairs = std::vector<std::pair<std::string, std::string>>;

class ConnectionString {
public:
    // Throws ConnectionStringError for a pair without "=" or a name, an unclosed brace or quote,
    // or text after a closed value. A key given twice keeps its first place and its last value.
    static ConnectionString parse(std::string_view text);

    // The value of the key (compared without regard to ASCII case), or nothing.
    std::optional<std::string> value(std::string_view key) const;
    bool has(std::string_view key) const { return value(key).has_value(); }
    void set(std::string_view key, std::string value);
    void remove(std::string_view key);
    // The pairs written back as a string; values that need them go in braces.
    std::string text() const;
    const ConnectionPairs& pairs() const { return pairs_; }

private:
    ConnectionPairs pairs_;
};

// Every pair as written, a key given twice included; never throws: a part without "=" is
// skipped, an unclosed brace or quote takes the rest of the text, text after a closed value is
// ignored. For texts that only have to be searched (credentials to keep out of messages).
ConnectionPairs readConnectionPairs(std::string_view text);

// Where a reader ends a plain value: at ";" (ODBC's readers), or at ";" or a blank (the native
// library's).
enum class ValueEnd { Semicolon, SemicolonOrBlank };

// The value as it stands, or in braces (each "}" doubled) when it holds ";" or a brace, or
// blanks at either end (anywhere, for a reader that ends a value at a blank), or starts with a
// quote (which the reader would take for a quoted value).
std::string connectionStringValue(std::string_view value, ValueEnd end = ValueEnd::Semicolon);
// The value in braces, each "}" doubled, whatever it holds.
std::string bracedConnectionValue(std::string_view value);

// A value in braces or quotes that opens at text[open]: what it holds, each doubled closing
// character read as one, and the position after its closing character. A value never closed
// holds the rest of the text and ends there.
struct ClosedValue {
    std::string value;
    std::size_t end = 0;
    bool closed = false;
};
ClosedValue readClosedValue(std::string_view text, std::size_t open);

}  // namespace sqltext
