#pragma once
// How a value is written into a connection string so that it reads back as itself.

#include <string>
#include <string_view>

namespace ado {

// The value as it stands, or in braces (each "}" doubled) when it holds ";" or a brace, or
// blanks at either end.
std::string connectionStringValue(std::string_view value);

}  // namespace ado
