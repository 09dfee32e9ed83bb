#pragma once
// The native library's catalogue files read back as recordsets: a header line of names,
// then one line per record, values separated by one character.

#include "zelk/text_values.h"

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

}  // namespace zelk
