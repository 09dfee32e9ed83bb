#pragma once
// The parts of a statement-ready object name such as schema.table, "Mixed Case", `x`.[y z]:
// split at the dots outside quotes, each part without its quotes.

#include <string>
#include <string_view>
#include <vector>

namespace zelk {

struct NamePart {
    std::string name;
    bool quoted = false;  // written in "...", `...` or [...]: its case is its own
};

// Blanks around parts are dropped; a doubled closing quote inside a quoted part is one
// character. An unclosed quote takes the rest of the text into the part.
std::vector<NamePart> SplitQualifiedName(std::string_view text);

}  // namespace zelk
