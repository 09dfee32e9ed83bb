/*
 * Turns a file's section of schema.ini into a TextSchema and finds files by name without regard to
 * letter case. readTextSchema locates the ini, sectionOf picks out the section's lines, and a
 * SectionParser applies them one by one to the schema before finish checks the columns as a whole.
 * Without an ini, or without usable lines for the file, the schema keeps its defaults and has no
 * columns, which leaves the caller to infer them. declaredType goes the other way, from a column
 * to the SQL type it is declared with.
 */
#include "text_schema.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "automation/vb_text.h"
#include "jet/error.h"
#include "sql_scanner.h"

namespace jet {
namespace fs = std::filesystem;
namespace {

// A line kept with its number in the ini, counted from 1 over the whole file, so that errors can
// point to it after blank and comment lines were dropped.
struct SectionLine {
    std::size_t number;
    std::string text;
};

std::vector<SectionLine> sectionOf(const fs::path& iniPath, const std::string& fileName) {
    std::ifstream in(iniPath, std::ios::binary);
    if (!in) throw Error("cannot read " + iniPath.string());
    std::vector<SectionLine> section;
    bool inside = false;
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string_view trimmed = sql::trimBlanks(line);
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            // The next header ends the section, so a second section for the same file is not read.
            if (inside) break;
            inside = automation::equalsNoCase(sql::trimBlanks(trimmed.substr(1, trimmed.size() - 2)), fileName);
            continue;
        }
        if (inside && !trimmed.empty() && trimmed.front() != ';') section.push_back({number, std::string(trimmed)});
    }
    return section;
}

// The whole text must be digits: an empty text, a sign, trailing characters or an overflow give
// nullopt, not a partial number.
std::optional<std::size_t> toCount(std::string_view text) {
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<TextValueType> typeFromWord(std::string_view word) {
    static const std::pair<const char*, TextValueType> words[] = {
        {"bit", TextValueType::Integer},   {"boolean", TextValueType::Integer}, {"byte", TextValueType::Integer},
        {"short", TextValueType::Integer}, {"integer", TextValueType::Integer}, {"long", TextValueType::Integer},
        {"currency", TextValueType::Real}, {"single", TextValueType::Real},     {"double", TextValueType::Real},
        {"float", TextValueType::Real},    {"decimal", TextValueType::Real},    {"numeric", TextValueType::Real},
        {"datetime", TextValueType::Date}, {"date", TextValueType::Date},       {"text", TextValueType::Text},
        {"char", TextValueType::Text},     {"memo", TextValueType::LongText},   {"longchar", TextValueType::LongText},
    };
    for (const auto& [name, type] : words)
        if (automation::equalsNoCase(word, name)) return type;
    return std::nullopt;
}

std::vector<std::string> splitBlanks(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Collects the settings of one section. apply runs once for each line and finish once after the
// last, because the Col lines may come in any order and reach the schema only when they are
// complete.
class SectionParser {
public:
    SectionParser(std::string fileName, TextSchema& schema) : fileName_(std::move(fileName)), schema_(schema) {}

    void apply(const SectionLine& line) {
        number_ = line.number;
        // Only the first equals sign splits the line, so a column name may contain another one.
        const std::size_t equals = line.text.find('=');
        if (equals == std::string::npos) fail("expected key=value");
        const std::string key = automation::LCase(sql::trimBlanks(std::string_view(line.text).substr(0, equals)));
        const std::string_view value = sql::trimBlanks(std::string_view(line.text).substr(equals + 1));
        // ColNameHeader has to be tested before the general Col prefix, which would take the rest
        // of the key for a column number and fail.
        if (key == "colnameheader")
            schema_.header = booleanOf(value);
        else if (key == "format")
            format(value);
        else if (key == "maxscanrows")
            schema_.maxScanRows = countOf(value);
        else if (key == "textdelimiter")
            schema_.quote = automation::equalsNoCase(value, "none") ? '\0' : singleChar(value);
        else if (key.size() > 3 && key.compare(0, 3, "col") == 0)
            column(key.substr(3), value);
        // CharacterSet, DateTimeFormat, DecimalSymbol and the like: texts are read as UTF-8 here.
    }

    // A gap in the numbering is an error: Col1 and Col3 alone report Col2 as missing. A delimited
    // file may have no Col lines at all, but a fixed-width one needs them all with widths, as
    // nothing else tells where its fields end.
    void finish() {
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (!columns_[i]) throw Error(where() + "Col" + std::to_string(i + 1) + " is missing");
        for (auto& c : columns_) schema_.columns.push_back(*c);
        if (!schema_.fixedWidth) return;
        if (schema_.columns.empty()) throw Error(where() + "a fixed-width file needs Col lines with widths");
        for (const auto& c : schema_.columns)
            if (c.width == 0) throw Error(where() + "column " + c.name + " of a fixed-width file has no Width");
    }

private:
    // Being noreturn, it can end the helpers below that return a value on their other paths.
    [[noreturn]] void fail(const std::string& what) const {
        throw Error("schema.ini, section [" + fileName_ + "], line " + std::to_string(number_) + ": " + what);
    }
    std::string where() const { return "schema.ini, section [" + fileName_ + "]: "; }

    bool booleanOf(std::string_view value) const {
        if (automation::equalsNoCase(value, "true") || value == "1") return true;
        if (automation::equalsNoCase(value, "false") || value == "0") return false;
        fail("True or False expected");
    }

    std::size_t countOf(std::string_view value) const {
        if (auto n = toCount(value)) return *n;
        fail("a number expected");
    }

    char singleChar(std::string_view value) const {
        if (value.size() != 1) fail("one character expected");
        return value[0];
    }

    void format(std::string_view value) {
        // Reset first, so that the last Format line wins if there are several.
        schema_.fixedWidth = false;
        if (automation::equalsNoCase(value, "CSVDelimited"))
            schema_.delimiter = ',';
        else if (automation::equalsNoCase(value, "TabDelimited"))
            schema_.delimiter = '\t';
        else if (automation::equalsNoCase(value, "FixedLength"))
            schema_.fixedWidth = true;
        else if (value.size() == 12 && automation::equalsNoCase(value.substr(0, 10), "Delimited(") &&
                 value.back() == ')')
            schema_.delimiter = value[10];
        else
            fail("unknown Format " + std::string(value));
        // A line break or a double quote as delimiter could not be told from the line ends or the
        // usual quotes.
        if (!schema_.fixedWidth && (schema_.delimiter == '"' || schema_.delimiter == '\r' || schema_.delimiter == '\n'))
            fail("unusable delimiter");
    }

    // Reads the value from its end, since an unquoted name may have several words. Order No Text
    // Width 20 first loses Width 20, then Text as the type, and the words left over form the name
    // Order No. A quoted name is taken off beforehand.
    void column(const std::string& indexText, std::string_view value) {
        const auto index = toCount(indexText);
        // The upper limit also bounds the resize below, which otherwise would follow whatever
        // number the ini holds.
        if (!index || *index == 0 || *index > 2000) fail("bad column number");
        TextColumn c;
        std::string_view rest = value;
        if (!rest.empty() && rest.front() == '"') {
            const std::size_t close = rest.find('"', 1);
            if (close == std::string_view::npos) fail("the quoted column name is never closed");
            c.name = std::string(rest.substr(1, close - 1));
            rest = rest.substr(close + 1);
        }
        std::vector<std::string> words = splitBlanks(rest);
        if (words.size() >= 2 && automation::equalsNoCase(words[words.size() - 2], "width")) {
            c.width = countOf(words.back());
            if (c.width == 0) fail("Width must be above 0");
            words.resize(words.size() - 2);
        }
        if (words.empty()) fail("column without a type");
        const auto type = typeFromWord(words.back());
        if (!type) fail("unknown type " + words.back());
        c.type = *type;
        words.pop_back();
        for (const auto& w : words) c.name += (c.name.empty() ? "" : " ") + w;
        if (c.name.empty()) fail("column without a name");
        // Numbers not seen yet stay empty for finish to report; a repeated number replaces the
        // earlier column.
        if (columns_.size() < *index) columns_.resize(*index);
        columns_[*index - 1] = c;
    }

    std::string fileName_;
    TextSchema& schema_;
    std::size_t number_ = 0;
    std::vector<std::optional<TextColumn>> columns_;
};

}  // namespace

// An exact match wins over the folder scan. Among names that differ only in case, the scan returns
// the first one the directory yields, in no defined order. A folder that cannot be opened gives
// nullopt.
std::optional<fs::path> findFileIgnoringCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::is_regular_file(folder / name, ec)) return folder / name;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && automation::equalsNoCase(entry.path().filename().string(), name))
            return entry.path();
    return std::nullopt;
}

TextSchema readTextSchema(const fs::path& folder, const std::string& fileName) {
    TextSchema schema;
    const auto ini = findFileIgnoringCase(folder, "schema.ini");
    if (!ini) return schema;
    const auto section = sectionOf(*ini, fileName);
    // A section with nothing but blanks and comments counts as absent, so fromSchemaIni stays
    // false.
    if (section.empty()) return schema;
    schema.fromSchemaIni = true;
    SectionParser parser(fileName, schema);
    for (const auto& line : section) parser.apply(line);
    parser.finish();
    return schema;
}

// The width matters for Text only: a width of 20 gives VARCHAR(20), and 0, meaning none was given,
// gives TEXT.
std::string declaredType(const TextColumn& column) {
    switch (column.type) {
    case TextValueType::Integer: return "INTEGER";
    case TextValueType::Real: return "DOUBLE";
    case TextValueType::Date: return "DATETIME";
    case TextValueType::LongText: return "MEMO";
    case TextValueType::Text: break;
    }
    return column.width > 0 ? "VARCHAR(" + std::to_string(column.width) + ")" : "TEXT";
}

}  // namespace jet
