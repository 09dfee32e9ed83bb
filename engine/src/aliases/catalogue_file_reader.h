#pragma once
// The native library's catalogue files read back as recordsets: a header line of names,
// then one line per record, values separated by one character.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace ado {
class Recordset;
}

namespace zelk {

// One field (variable-length text of up to 255 characters) per name of the first line, one
// row per further line; positioned after its last row. None for an empty file. A line with
// more values than names whose surplus comes from separators inside parentheses (a type
// such as "NUMERIC(9,2)" in a comma-separated file) keeps those values together.
std::shared_ptr<ado::Recordset> FileToRst(const std::string& fname, char sep);

// The next token of s from the 1-based position start up to the next sep (or the end of
// s); start moves past that sep. False, with nothing changed, when start is beyond s. A line
// that ends with sep yields no empty last token.
bool GetNextToken(std::size_t& start, std::string_view s, char sep, std::string& token);

}  // namespace zelk
