// The HTML-table loader of the memory-table module: finds the named table of a page and
// reads its rows.

#include <fstream>
#include <sstream>

#include "automation/vb_text.h"
#include "jet/error.h"
#include "jet/html_tables.h"
#include "sql_scanner.h"
#include "table_modules.h"

namespace jet {
namespace {

// Checks the tags of the page before reading its tables, so a broken page is reported as such and
// not as a missing table. Names are compared without case or surrounding blanks, and the first
// match wins.
HtmlTable findTable(const std::string& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("the HTML file " + path + " does not exist or cannot be read");
    std::ostringstream content;
    content << in.rdbuf();
    const std::string page = content.str();
    // The fault's offset counts from zero and the message from one: offset 0 is reported as byte
    // 1.
    if (const auto fault = findTagFault(page, TagBrackets::Markup)) {
        throw Error("the HTML file " + path + ": " +
                    (fault->unclosedComment ? std::string("an HTML comment is never closed")
                                            : "unbalanced tag at byte " + std::to_string(fault->offset + 1)));
    }
    std::vector<HtmlTable> tables = readHtmlTables(page);
    std::string names;
    for (HtmlTable& table : tables) {
        if (automation::equalsNoCase(sql::trimBlanks(table.name), sql::trimBlanks(name))) return std::move(table);
        // Collects the names passed over, so that the final error can list what the page does
        // have.
        names += (names.empty() ? "" : ", ") + table.name;
    }
    throw Error("the HTML file " + path + " has no table " + name +
                (names.empty() ? " (it has none)" : " (it has " + names + ")"));
}

}  // namespace

// The first row names the columns; shorter rows are filled with NULL, a longer row is an error.
MemoryTable loadHtmlTable(const ModuleArguments& args) {
    HtmlTable source = findTable(args.required("file"), args.required("table"));
    if (source.rows.empty()) throw Error("the HTML table " + source.name + " has no rows");
    const std::vector<std::string> header = source.rows.front();
    // The header row is left out of the data; a table with only a header gives no rows.
    std::vector<std::vector<std::string>> rows(source.rows.begin() + 1, source.rows.end());
    // Index 0 here is the table's second row, hence r + 2 in the message: a fault at index 3 is
    // reported as row 5. The check runs over all rows before the table is built, so a bad row
    // yields no partial result.
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].size() > header.size())
            throw Error("row " + std::to_string(r + 2) + " of the HTML table " + source.name + " has " +
                        std::to_string(rows[r].size()) + " cells where its header has " +
                        std::to_string(header.size()));
    return tableFromTexts(header, rows);
}

}  // namespace jet
