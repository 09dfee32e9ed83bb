#pragma once
// The tables of an HTML file: each named by its caption or, without one, by the last
// text of its first row; the first row holds the column names.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

struct HtmlTable {
    std::string name;
    std::vector<std::vector<std::string>> rows;  // cell texts, entities decoded, blanks collapsed
};

// Throws jet::Error for a tag that is never closed.
std::vector<HtmlTable> readHtmlTables(std::string_view html);

}  // namespace jet
