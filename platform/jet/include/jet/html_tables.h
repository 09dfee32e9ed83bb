#pragma once
// The tables of an HTML page, read one way for every caller: the desktop-database
// extension's HTML tables and the native library's list of table names.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

struct HtmlTable {
    // The caption's text or, without one, the text of the last cell of the first row; empty
    // when neither holds any.
    std::string name;
    std::vector<std::vector<std::string>> rows;  // cell texts; the first row names the columns
};

// The page's tables in their order, tables nested in a cell left out. The page is read as
// browsers read it (entities decoded, missing end tags implied); texts have their runs of
// blanks (&nbsp; too) made one blank and none at either end. Bytes that are no UTF-8 pass
// through unchanged.
std::vector<HtmlTable> readHtmlTables(std::string_view html);

// How the brackets of tags must pair up.
enum class TagBrackets {
    // Comments and quoted attribute values are skipped; a "<" inside a tag, or a tag or
    // comment that the page leaves open, is a fault. A ">" in a text is a character.
    Markup,
    // Every "<" opens a tag up to the next ">", whatever lies between; a "<" inside a tag or
    // a ">" outside one is a fault. A tag that the page leaves open is dropped.
    Plain,
};

struct TagFault {
    std::size_t offset;    // of the tag at fault, or of a stray ">"
    bool unclosedComment;  // a comment that the page never closes
};

std::optional<TagFault> findTagFault(std::string_view html, TagBrackets rules);

}  // namespace jet
