#pragma once
// The names of the tables of an HTML file, joined by ",", as the shared HTML table reader
// names them: each table's caption or, without one, the last cell of its first row.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "jet/html_tables.h"

namespace vumo {

// Room of the caller's buffer for the joined names, terminator included. A name that would
// not fit whole is left out, so the list never runs past the buffer.
constexpr size_t kHtmlNamesBufferSize = 500;
constexpr size_t kHtmlKeptTextChars = 199;

// The names joined by ",": each cut to kHtmlKeptTextChars bytes (never inside a UTF-8
// character), tables without a name left out.
std::string joinHtmlTableNames(const std::vector<jet::HtmlTable>& tables);

// Reads the file and puts the names found into names, also when a failure ends the reading:
// -29 the file cannot be opened, -30 a read error, -34 an unbalanced tag (raised with the
// path; the names are those of the tables before it).
void readHtmlTableNames(std::string_view path, std::string& names);

}  // namespace vumo
