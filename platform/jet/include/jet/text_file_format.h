#pragma once
// The text-file forms that the Jet text driver reads and that both this layer and the engine
// write: quoted values of delimited files, and the sections of a folder's "schema.ini".

#include <string>
#include <string_view>
#include <vector>

namespace jet {

// Whether a value must stand between quotes in a delimited file so that it reads back as it
// is: it holds the delimiter, the quote or a line break, or begins or ends with a blank.
bool needsQuotes(std::string_view text, char delimiter, char quote);

// Appends the text between two quote characters, each quote inside doubled.
void appendQuoted(std::string& out, std::string_view text, char quote);

// The lines of a schema.ini with a section put in place of the first older section of the
// same header (its first line, compared without regard to case), or appended when there is
// none. Lines before the first section, other sections and later repeats stay as they are.
std::vector<std::string> mergeSchemaIniSection(const std::vector<std::string>& lines,
                                               const std::vector<std::string>& section);

}  // namespace jet
