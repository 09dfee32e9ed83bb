#pragma once
// The names of the tables of an HTML file: each table's caption or, without a caption, the
// last text of its first row, joined by ",".

#include <cstddef>
#include <string>
#include <string_view>

#include "html_tokenizer.h"

namespace vumo {

// Room of the caller's buffer for the joined names, terminator included. A name that would
// not fit whole is left out, so the list never runs past the buffer.
constexpr size_t kHtmlNamesBufferSize = 500;
constexpr size_t kHtmlKeptTextChars = 199;

// The state machine over the tokens of one file.
class HtmlTableNames {
public:
    void take(const HtmlToken& token);
    const std::string& names() const { return names_; }

private:
    enum class State { Outside, InTable, InCaption, InFirstRow, NameTaken };

    void appendKeptText();

    State state_ = State::Outside;
    std::string keptText_;  // only ever replaced by a new text, never cleared
    std::string names_;
};

// Reads the file and puts the names found into names, also when a failure ends the reading:
// -29 the file cannot be opened, -30 a read error, -34 an unbalanced tag (raised with the path).
void readHtmlTableNames(std::string_view path, std::string& names);

}  // namespace vumo
