// A sheet of an .xlsx workbook as a table: the first row names the columns, the cells
// keep their types (numbers, texts, booleans as 1 and 0), a number in a date format
// becomes its ISO date text, and rows missing between filled ones are rows of NULLs.

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

#include "automation/vb_date.h"
#include "automation/vb_number.h"
#include "automation/vb_text.h"
#include "jet/error.h"
#include "jet/file_source_catalogue.h"
#include "sql_scanner.h"
#include "table_modules.h"
#include "zip_archive.h"

namespace jet {
namespace {

std::string_view localName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node child(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node node : parent.children())
        if (localName(node) == name) return node;
    return {};
}

void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Office writes the characters that XML cannot carry (a CR, most control characters) as
// "_xHHHH_", and an underscore that would start such a text as "_x005F_".
void appendUnescaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        unsigned code = 0;
        if (text[i] == '_' && i + 7 <= text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            const auto [end, ec] = std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
            if (ec == std::errc() && end == text.data() + i + 6) {
                appendUtf8(out, code);
                i += 7;
                continue;
            }
        }
        out += text[i++];
    }
}

// The text of a string item: its <t> runs, phonetic guides left out.
void appendTexts(const pugi::xml_node& node, std::string& out) {
    for (pugi::xml_node part : node.children()) {
        if (localName(part) == "t") appendUnescaped(out, part.text().get());
        else if (localName(part) != "rPh") appendTexts(part, out);
    }
}

std::string allText(const pugi::xml_node& node) {
    std::string text;
    appendTexts(node, text);
    return text;
}

pugi::xml_document parse(const ZipArchive& zip, const std::string& member, bool required) {
    pugi::xml_document doc;
    const auto bytes = zip.read(member);
    if (!bytes) {
        if (required) throw Error("the workbook has no " + member);
        return doc;
    }
    if (!doc.load_buffer(bytes->data(), bytes->size())) throw Error("the workbook's " + member + " is not well-formed");
    return doc;
}

std::vector<std::string> sharedStrings(const ZipArchive& zip) {
    std::vector<std::string> strings;
    const auto doc = parse(zip, "xl/sharedStrings.xml", false);
    for (pugi::xml_node si : child(doc, "sst").children())
        if (localName(si) == "si") strings.push_back(allText(si));
    return strings;
}

bool isDateFormatCode(std::string_view code) {
    bool quoted = false;
    int bracket = 0;
    for (char c : code) {
        if (c == '"') quoted = !quoted;
        else if (!quoted && c == '[') ++bracket;
        else if (!quoted && c == ']') --bracket;
        else if (!quoted && bracket == 0 && std::strchr("dmyhsDMYHS", c)) return true;
    }
    return false;
}

// For each cell style (the s attribute), whether it shows a date.
std::vector<bool> dateStyles(const ZipArchive& zip) {
    const auto doc = parse(zip, "xl/styles.xml", false);
    const pugi::xml_node styleSheet = child(doc, "styleSheet");
    std::map<unsigned, bool> customFormats;
    for (pugi::xml_node f : child(styleSheet, "numFmts").children())
        customFormats[f.attribute("numFmtId").as_uint()] = isDateFormatCode(f.attribute("formatCode").value());
    std::vector<bool> styles;
    for (pugi::xml_node xf : child(styleSheet, "cellXfs").children()) {
        const unsigned id = xf.attribute("numFmtId").as_uint();
        const bool builtinDate = (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
        const auto custom = customFormats.find(id);
        styles.push_back(builtinDate || (custom != customFormats.end() && custom->second));
    }
    return styles;
}

std::string sheetMember(const ZipArchive& zip, const std::string& sheet) {
    const auto workbook = parse(zip, "xl/workbook.xml", true);
    std::string relation;
    std::string names;
    for (pugi::xml_node s : child(child(workbook, "workbook"), "sheets").children()) {
        const std::string name = s.attribute("name").value();
        if (automation::equalsNoCase(name, sheet)) {
            for (pugi::xml_attribute a : s.attributes())
                if (std::string_view(a.name()).ends_with(":id")) relation = a.value();
        }
        names += (names.empty() ? "" : ", ") + name;
    }
    if (relation.empty()) throw Error("the workbook has no sheet " + sheet + " (it has " + names + ")");
    const auto rels = parse(zip, "xl/_rels/workbook.xml.rels", true);
    for (pugi::xml_node r : child(rels, "Relationships").children()) {
        if (r.attribute("Id").value() != relation) continue;
        const std::string target = r.attribute("Target").value();
        return target.starts_with("/") ? target.substr(1) : "xl/" + target;
    }
    throw Error("the workbook does not say where the sheet " + sheet + " is");
}

// 0-based column of a cell reference such as "BC12"; fallback when there is none.
std::size_t columnOf(std::string_view reference, std::size_t fallback) {
    std::size_t column = 0;
    std::size_t letters = 0;
    for (char c : reference) {
        if (c < 'A' || c > 'Z') break;
        column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
        ++letters;
    }
    return letters == 0 || column > 16384 ? fallback : column - 1;
}

struct CellReader {
    const std::vector<std::string>& strings;
    const std::vector<bool>& dates;

    CellValue read(const pugi::xml_node& c) const {
        const std::string_view type = c.attribute("t").value();
        const pugi::xml_node v = child(c, "v");
        if (type == "inlineStr") return allText(child(c, "is"));
        if (!v) return {};
        const std::string text = v.text().get();
        if (type == "s") {
            const std::size_t index = v.text().as_uint();
            if (index >= strings.size()) throw Error("a cell refers to a shared string the workbook does not have");
            return strings[index];
        }
        if (type == "str" || type == "d") return text;
        if (type == "e") return {};
        const auto number = automation::parseNumber(text);
        if (!number) return text;
        if (type == "b") return static_cast<sqlite3_int64>(*number != 0);
        const std::size_t style = c.attribute("s").as_uint();
        if (style < dates.size() && dates[style] && automation::inDateRange(*number)) return automation::dateText(*number);
        if (std::trunc(*number) == *number && std::fabs(*number) < 9.0e15) return static_cast<sqlite3_int64>(*number);
        return *number;
    }
};

std::string headerText(const CellValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return std::string(sql::trimBlanks(*s));
    if (const auto* i = std::get_if<sqlite3_int64>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) return automation::doubleText(*d);
    return {};
}

std::string declaredTypeOf(const std::vector<std::vector<CellValue>>& rows, std::size_t column) {
    bool integers = true, numbers = true, any = false;
    for (const auto& row : rows) {
        const CellValue& v = row[column];
        if (std::holds_alternative<std::monostate>(v)) continue;
        any = true;
        integers = integers && std::holds_alternative<sqlite3_int64>(v);
        numbers = numbers && !std::holds_alternative<std::string>(v);
    }
    return !any ? "TEXT" : integers ? "INTEGER" : numbers ? "DOUBLE" : "TEXT";
}

}  // namespace

MemoryTable loadExcelSheet(const ModuleArguments& args) {
    const std::string file = args.required("file");
    std::string sheet = args.required("sheet");
    if (!sheet.empty() && sheet.back() == '$') sheet.pop_back();
    if (sheet.find('$') != std::string::npos) throw Error("cell ranges of a sheet (" + sheet + ") cannot be read here");
    try {
        const ZipArchive zip(file);
        const auto strings = sharedStrings(zip);
        const auto dates = dateStyles(zip);
        const auto doc = parse(zip, sheetMember(zip, sheet), true);
        const CellReader reader{strings, dates};
        std::vector<std::vector<CellValue>> rows;
        std::size_t width = 0;
        std::size_t firstRow = 0;
        const pugi::xml_node sheetData = child(child(doc, "worksheet"), "sheetData");
        for (pugi::xml_node row : sheetData.children()) {
            if (localName(row) != "row") continue;
            const std::size_t number = row.attribute("r").as_uint(static_cast<unsigned>(firstRow + rows.size() + 1));
            if (rows.empty()) firstRow = number;
            if (number < firstRow + rows.size()) throw Error("the rows of the sheet are out of order");
            rows.resize(number - firstRow + 1);
            auto& cells = rows.back();
            for (pugi::xml_node c : row.children()) {
                if (localName(c) != "c") continue;
                const std::size_t column = columnOf(c.attribute("r").value(), cells.size());
                if (cells.size() <= column) cells.resize(column + 1);
                cells[column] = reader.read(c);
            }
            width = std::max(width, cells.size());
        }
        if (rows.empty()) throw Error("the sheet " + sheet + " is empty");
        for (auto& row : rows) row.resize(width);
        std::vector<std::string> header;
        for (const CellValue& v : rows.front()) header.push_back(headerText(v));
        rows.erase(rows.begin());
        MemoryTable table;
        const auto names = uniqueColumnNames(header);
        for (std::size_t c = 0; c < width; ++c) {
            table.columns.push_back({names[c], declaredTypeOf(rows, c)});
            if (table.columns.back().type != "DOUBLE") continue;
            for (auto& row : rows)  // whole numbers of a column of fractions are fractions too
                if (const auto* i = std::get_if<sqlite3_int64>(&row[c])) row[c] = static_cast<double>(*i);
        }
        table.rows = std::move(rows);
        return table;
    } catch (const Error& e) {
        throw Error(std::string(e.what()).find(file) == std::string::npos ? "the workbook " + file + ": " + e.what() : e.what());
    }
}

}  // namespace jet

namespace jet {

std::vector<std::string> workbookTables(const std::string& path) {
    try {
        const ZipArchive zip(path);
        const auto workbook = parse(zip, "xl/workbook.xml", true);
        std::vector<std::string> tables;
        for (pugi::xml_node s : child(child(workbook, "workbook"), "sheets").children())
            if (localName(s) == "sheet") tables.push_back(std::string(s.attribute("name").value()) + "$");
        return tables;
    } catch (const Error& e) {
        throw Error(std::string(e.what()).find(path) == std::string::npos ? "the workbook " + path + ": " + e.what() : e.what());
    }
}

}  // namespace jet
