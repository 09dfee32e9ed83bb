/*
 * Creates an empty comma-delimited table: a header row in a new file and a matching section in the
 * folder's schema.ini. createDelimitedTextFile builds both from the same column list, merges the
 * section into the existing ini lines and writes the ini before the text file, so a failure on the
 * ini leaves no undescribed file behind.
 */
#include "text_table_creation.h"

#include <fstream>
#include <sstream>

#include "automation/vb_text.h"
#include "file_writes.h"
#include "jet/error.h"
#include "jet/text_file_format.h"
#include "sql_scanner.h"
#include "text_schema.h"

namespace jet {
namespace fs = std::filesystem;
namespace {

bool contains(const std::string& upperType, const char* word) { return upperType.find(word) != std::string::npos; }

// The Jet text type and width of a column from its declared SQLite type.
std::string jetTypeOf(const std::string& declared) {
    // The order of the tests matters: LONG INTEGER must meet INT before LONG, or it would become a
    // text column. An empty or unknown type ends as CHAR.
    const std::string type = automation::UCase(declared);
    if (contains(type, "INT")) return "LONG Width 11";
    if (contains(type, "REAL") || contains(type, "FLOA") || contains(type, "DOUB") || contains(type, "NUM") ||
        contains(type, "DEC"))
        return "FLOAT Width 24";
    if (contains(type, "DATE") || contains(type, "TIME")) return "DATETIME Width 19";
    if (contains(type, "MEMO") || contains(type, "CLOB") || contains(type, "LONG")) return "LONGCHAR Width 65535";
    return "CHAR Width 255";
}

std::vector<std::string> readLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Each line gets CRLF, so an ini that used bare LF changes its line ends when it is rewritten.
void writeLines(const fs::path& path, const std::vector<std::string>& lines) {
    FileReplacement file(path.string());
    for (const std::string& line : lines) file.write(line + "\r\n");
    file.replaceExisting();
}

}  // namespace

void createDelimitedTextFile(const fs::path& folder, const std::string& fileName,
                             const std::vector<NewTextColumn>& columns) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw Error("the text folder " + folder.string() + " does not exist");
    if (findFileIgnoringCase(folder, fileName))
        throw Error("the text file " + (folder / fileName).string() + " exists already");
    std::vector<std::string> section{"[" + fileName + "]", "ColNameHeader = True", "CharacterSet = 1252",
                                     "Format = CSVDelimited"};
    std::string header;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string& name = columns[i].name;
        const bool blank = name.find(' ') != std::string::npos;
        // A name with a blank is quoted to keep it whole: Order No declared as INTEGER gives
        // Col1="Order No" LONG Width 11.
        section.push_back("Col" + std::to_string(i + 1) + "=" + (blank ? "\"" + name + "\"" : name) + " " +
                          jetTypeOf(columns[i].declaredType));
        const bool quoted = name.find_first_of(",\"") != std::string::npos;
        header += (i ? "," : "") + (quoted ? sql::quoteWith(name, '"') : name);
    }
    // An ini already there in another letter case is reused. Where there is none, readLines
    // returns no lines and the new section becomes the whole file.
    const fs::path ini = findFileIgnoringCase(folder, "schema.ini").value_or(folder / "schema.ini");
    writeLines(ini, mergeSchemaIniSection(readLines(ini), section));
    writeLines(folder / fileName, {header});
}

}  // namespace jet
