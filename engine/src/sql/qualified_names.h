#pragma once
// The parts of a statement-ready object name such as schema.table, "Mixed Case", `x`.[y z]:
// split at the dots outside quotes, each part without its quotes (the SQL text toolkit's).

#include "sqltext/identifiers.h"

#include <string>
#include <string_view>
#include <vector>

namespace zelk {

using NamePart = sqltext::NamePart;

// Blanks around parts are dropped; a doubled closing quote inside a quoted part is one
// character. An unclosed quote takes the rest of the text into the part.
std::vector<NamePart> SplitQualifiedName(std::string_view text);

// Whether the text is an object name and nothing else: one to three parts joined by dots
// (catalog, schema, object), each a plain identifier (letters, any non-ASCII character, digits,
// "_" and "$", not starting with a digit or "$") or a name closed in "...", `...` or [...]
// with its own closing quote doubled; blanks around the parts. Nothing of such a text can
// change the statement it is written into. With fileNames, a plain part may also hold "#"
// after its first character: the desktop database names a file "name#ext".
bool IsObjectName(std::string_view text, bool fileNames = false);

// The length of the object name (as IsObjectName reads one) at the start of the text, up to
// what follows it (a blank outside quotes, a bracket); 0 when the text begins with none.
std::size_t ObjectNameLength(std::string_view text, bool fileNames = false);

// A column name as a statement of the desktop database (SQLite) names it: a plain identifier
// (a letter or "_" first, then letters, digits and "_") as it is, any other name in double
// quotes with its own double quotes doubled.
std::string DesktopIdentifier(std::string_view name);

}  // namespace zelk
