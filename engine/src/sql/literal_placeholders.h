#pragma once
// Quoted literals and comments set aside while a statement is taken apart: each one is
// replaced by a placeholder, so that nothing inside it is taken for a keyword, a colon, a
// comma or an alias reference, and put back afterwards into whatever texts were cut out of
// the statement.

#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// The character of code 1 that starts a placeholder; the character of code 2 ends it, so that
// the placeholder of literal 1 is no prefix of that of literal 12.
inline constexpr char kLiteralMarker = '\x01';
inline constexpr char kLiteralEnd = '\x02';

class ProtectedLiterals {
public:
    // Replaces, from left to right, every '...' and "..." literal (quotes included) and every
    // comment (-- to the end of its line, /* ... */) of the statement by its placeholder: the
    // marker, the running number from 1 and the end character. Raises engine message 47 for a
    // quote that is not closed; an unclosed /* comment runs to the end of the statement. A line
    // comment comes back as a block comment, so that text appended later stays outside it.
    static ProtectedLiterals Protect(std::string& statement);

    // Puts each literal back wherever its placeholder stands in the text.
    void Restore(std::string& text) const;

    std::size_t size() const { return literals_.size(); }
    const std::string& literal(std::size_t number) const { return literals_.at(number - 1); }

private:
    std::vector<std::string> literals_;
};

}  // namespace zelk
