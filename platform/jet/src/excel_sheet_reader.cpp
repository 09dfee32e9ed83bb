// A sheet of a workbook as a table, of an .xlsx workbook or of a legacy .xls one (read by
// libfreexl) alike: the first row names the columns, the cells
// keep their types (numbers, texts, booleans as 1 and 0), a number in a date format
// becomes its ISO date text, and rows missing between filled ones are rows of NULLs.

#include <freexl.h>
#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "automation/vb_date.h"
#include "automation/vb_number.h"
#include "automation/vb_text.h"
#include "jet/error.h"
#include "jet/file_source_catalogue.h"
#include "ooxml_nodes.h"
#include "sql_scanner.h"
#include "table_modules.h"
#include "zip_archive.h"

namespace jet {
namespace {

// A workbook's serial of 15 digits holds a moment to the millisecond, as the spreadsheet keeps
// times; the digits beyond would show as a fraction of a second just short of the moment.
double toTheMillisecond(double serial) {
    // Adding 500 before the integer division rounds to the nearest millisecond: 249999
    // microseconds become 250000, where plain division would give 249000.
    automation::PreciseDateParts precise = automation::preciseDateParts(serial);
    return automation::dateFromParts(precise.parts, (precise.microsecond + 500) / 1000 * 1000);
}

// Writes one to three bytes, enough for codes up to 0xFFFF, the most that the four hex digits read
// by appendUnescaped() can give. 0x20AC, for example, becomes E2 82 AC. A larger code would need a
// four-byte form that is not produced here.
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
    // The loop has no step of its own: an escape moves i by 7, any other character by 1. What an
    // escape produced is not read again, so "_x005F_x000D_" gives the literal text "_x000D_" and
    // no CR.
    for (std::size_t i = 0; i < text.size();) {
        unsigned code = 0;
        // The length test comes first, since it makes the reads at i + 1 and i + 6 valid.
        if (text[i] == '_' && i + 7 <= text.size() && text[i + 1] == 'x' && text[i + 6] == '_') {
            const auto [end, ec] = std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
            // All four characters must be hex digits. With "_x12G4_" from_chars stops at the G,
            // and the text stays as it was written.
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
    // Elements other than t and rPh are entered in document order, so the pieces of a text with
    // mixed formatting join into one string.
    for (pugi::xml_node part : node.children()) {
        if (localName(part) == "t")
            appendUnescaped(out, part.text().get());
        else if (localName(part) != "rPh")
            appendTexts(part, out);
    }
}

std::string allText(const pugi::xml_node& node) {
    std::string text;
    appendTexts(node, text);
    return text;
}

// A missing member is an error only when required. Otherwise the empty document comes back, from
// which sharedStrings() and dateStyles() build empty lists; a member that is present but malformed
// throws in either case.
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

// Cells refer to these strings by position, so each si item must add exactly one entry, even when
// its text is empty.
std::vector<std::string> sharedStrings(const ZipArchive& zip) {
    std::vector<std::string> strings;
    const auto doc = parse(zip, "xl/sharedStrings.xml", false);
    for (pugi::xml_node si : child(doc, "sst").children())
        if (localName(si) == "si") strings.push_back(allText(si));
    return strings;
}

// Looks for a letter of a day, month, year, hour, minute or second outside quotes and brackets.
// "yyyy-mm-dd" is a date format; "[Red]0.00" is not, although "Red" holds a d, and neither is a
// number format followed by "days" in quotes.
bool isDateFormatCode(std::string_view code) {
    bool quoted = false;
    int bracket = 0;
    for (char c : code) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '[')
            ++bracket;
        else if (!quoted && c == ']')
            --bracket;
        else if (!quoted && bracket == 0 && std::strchr("dmyhsDMYHS", c))
            return true;
    }
    return false;
}

// For each cell style (the s attribute), whether it shows a date.
std::vector<bool> dateStyles(const ZipArchive& zip) {
    // Without a style sheet the result is empty, and CellReader then treats each number as a plain
    // number.
    const auto doc = parse(zip, "xl/styles.xml", false);
    const pugi::xml_node styleSheet = child(doc, "styleSheet");
    std::map<unsigned, bool> customFormats;
    for (pugi::xml_node f : child(styleSheet, "numFmts").children())
        customFormats[f.attribute("numFmtId").as_uint()] = isDateFormatCode(f.attribute("formatCode").value());
    std::vector<bool> styles;
    for (pugi::xml_node xf : child(styleSheet, "cellXfs").children()) {
        const unsigned id = xf.attribute("numFmtId").as_uint();
        // Built-in formats are known by their id alone and need no entry in numFmts, so their ids
        // are tested directly; other ids count as dates only through their format code.
        const bool builtinDate = (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
        const auto custom = customFormats.find(id);
        // Pushed for each xf in order, since the position in cellXfs is the number that the s
        // attribute of a cell gives.
        styles.push_back(builtinDate || (custom != customFormats.end() && custom->second));
    }
    return styles;
}

// Finds the sheet in two steps: workbook.xml maps the name to a relationship id, and the
// relationships file maps that id to the member holding the cells. The names met on the way are
// collected for the error message.
std::string sheetMember(const ZipArchive& zip, const std::string& sheet) {
    const auto workbook = parse(zip, "xl/workbook.xml", true);
    std::string relation;
    std::string names;
    for (pugi::xml_node s : child(child(workbook, "workbook"), "sheets").children()) {
        const std::string name = s.attribute("name").value();
        if (automation::equalsNoCase(name, sheet)) {
            // The namespace prefix of the id attribute is up to the writer of the file, so only
            // the ending ":id" is compared. The sheetId attribute has no colon and does not match.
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
        // A target with a leading slash counts from the root of the package, any other from the xl
        // folder: "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" name the same member.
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
        // The letters are digits of base 26 that run from 1 to 26: "BC12" gives 2 * 26 + 3 = 55,
        // so the 0-based column is 54.
        column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
        ++letters;
    }
    // 16384 is the number of columns an .xlsx sheet can have. The limit also keeps a wild
    // reference from making xlsxSheetRows() resize a row to an enormous width.
    return letters == 0 || column > 16384 ? fallback : column - 1;
}

// Whole numbers are integers, so that a column of them is an INTEGER column.
CellValue numberCell(double number) {
    // Below 9.0e15 a double holds each whole number exactly, and the cast cannot overflow. Larger
    // numbers, fractions, infinities and NaN stay doubles.
    if (std::trunc(number) == number && std::fabs(number) < 9.0e15) return static_cast<sqlite3_int64>(number);
    return number;
}

// Turns one c element into a value. It keeps references only, so the two lists must outlive it; in
// xlsxSheetRows() they are locals declared before the reader.
struct CellReader {
    const std::vector<std::string>& strings;
    const std::vector<bool>& dates;

    CellValue read(const pugi::xml_node& c) const {
        const std::string_view type = c.attribute("t").value();
        const pugi::xml_node v = child(c, "v");
        // An inline string has its text under is and not under v, so it must be handled before the
        // test for a missing v.
        if (type == "inlineStr") return allText(child(c, "is"));
        // A cell that has only a format, and no value, is NULL.
        if (!v) return {};
        const std::string text = v.text().get();
        if (type == "s") {
            // The value of such a cell is an index into the shared strings, not a text; it is
            // checked because a damaged workbook can point past the list.
            const std::size_t index = v.text().as_uint();
            if (index >= strings.size()) throw Error("a cell refers to a shared string the workbook does not have");
            return strings[index];
        }
        if (type == "str" || type == "d") return text;
        // Error results such as #N/A become NULL.
        if (type == "e") return {};
        const auto number = automation::parseNumber(text);
        // A value that does not parse as a number is kept as text, so nothing the sheet shows is
        // lost.
        if (!number) return text;
        if (type == "b") return static_cast<sqlite3_int64>(*number != 0);
        // A cell without an s attribute reads as style 0, the default of the format. A date style
        // applies only while the number lies in the date range; outside it the plain number is
        // returned.
        const std::size_t style = c.attribute("s").as_uint();
        if (style < dates.size() && dates[style] && automation::inDateRange(*number))
            return automation::dateText(toTheMillisecond(*number));
        return numberCell(*number);
    }
};

// Numbers may name columns too: a heading of 2024 gives "2024". An empty heading gives an empty
// text, which is left to uniqueColumnNames().
std::string headerText(const CellValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return std::string(sql::trimBlanks(*s));
    if (const auto* i = std::get_if<sqlite3_int64>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) return automation::doubleText(*d);
    return {};
}

// Derives the type from the values, NULLs ignored: 1 and 2 give INTEGER, 1 and 2.5 give DOUBLE,
// and a single text makes the column TEXT, as does a column without values. Dates are texts by
// now. Each row must already reach this column, which tableOfRows() ensures by widening the rows
// first.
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

using SheetRows = std::vector<std::vector<CellValue>>;

SheetRows xlsxSheetRows(const std::string& file, const std::string& sheet) {
    const ZipArchive zip(file);
    const auto strings = sharedStrings(zip);
    const auto dates = dateStyles(zip);
    const auto doc = parse(zip, sheetMember(zip, sheet), true);
    const CellReader reader{strings, dates};
    SheetRows rows;
    // rows[k] holds the sheet's row firstRow + k, so empty rows above the first stored one are
    // left out and the heading may stand further down.
    std::size_t firstRow = 0;
    const pugi::xml_node sheetData = child(child(doc, "worksheet"), "sheetData");
    for (pugi::xml_node row : sheetData.children()) {
        if (localName(row) != "row") continue;
        // A row without a number follows the one before it, and the first such row counts as 1.
        const std::size_t number = row.attribute("r").as_uint(static_cast<unsigned>(firstRow + rows.size() + 1));
        if (rows.empty()) firstRow = number;
        // Also refuses a repeated number, which would otherwise shrink rows and drop what was
        // read.
        if (number < firstRow + rows.size()) throw Error("the rows of the sheet are out of order");
        // Fills gaps: after a first row 3, a row 6 makes the size 4, and rows 4 and 5 stay empty
        // until tableOfRows() widens them with NULLs.
        rows.resize(number - firstRow + 1);
        auto& cells = rows.back();
        for (pugi::xml_node c : row.children()) {
            if (localName(c) != "c") continue;
            // A cell without a reference goes right behind the last one read.
            const std::size_t column = columnOf(c.attribute("r").value(), cells.size());
            if (cells.size() <= column) cells.resize(column + 1);
            cells[column] = reader.read(c);
        }
    }
    return rows;
}

// --- legacy workbooks (BIFF, Excel 97 to 2003) through libfreexl

class LegacyWorkbook {
public:
    explicit LegacyWorkbook(const std::string& file) {
        const int rc = freexl_open(file.c_str(), &handle_);
        if (rc == FREEXL_FILE_NOT_FOUND) throw Error("the workbook " + file + " does not exist or cannot be read");
        if (rc != FREEXL_OK) throw Error("the workbook " + file + " is damaged (" + errorText(rc) + ")");
        unsigned int protection = 0;
        // Asked right after opening, so that a password-protected workbook gets a message of its
        // own before any sheet is read.
        if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK &&
            protection == FREEXL_BIFF_OBFUSCATED)
            throw Error("the workbook " + file + " is protected by a password");
    }
    ~LegacyWorkbook() { freexl_close(handle_); }
    LegacyWorkbook(const LegacyWorkbook&) = delete;
    LegacyWorkbook& operator=(const LegacyWorkbook&) = delete;

    std::vector<std::string> sheetNames() const {
        unsigned int count = 0;
        check(freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count));
        std::vector<std::string> names;
        for (unsigned short i = 0; i < count; ++i) {
            const char* name = nullptr;
            check(freexl_get_worksheet_name(handle_, i, &name));
            names.emplace_back(name ? name : "");
        }
        return names;
    }

    SheetRows rows(const std::string& sheet) const {
        const auto names = sheetNames();
        std::string listed;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The position in the name list is the sheet index that libfreexl expects, so
            // sheetNames() must keep the order of the workbook.
            if (automation::equalsNoCase(names[i], sheet)) return rowsOf(static_cast<unsigned short>(i));
            listed += (listed.empty() ? "" : ", ") + names[i];
        }
        throw Error("the workbook has no sheet " + sheet + " (it has " + listed + ")");
    }

private:
    static std::string errorText(int rc) {
        return rc == FREEXL_CRAFTED_FILE || rc <= FREEXL_INVALID_CFBF_HEADER
                   ? "not a readable .xls workbook, code " + std::to_string(rc)
                   : "code " + std::to_string(rc);
    }

    void check(int rc) const {
        if (rc != FREEXL_OK) throw Error("the workbook is damaged (" + errorText(rc) + ")");
    }

    SheetRows rowsOf(unsigned short index) const {
        // libfreexl answers for the active sheet only, so this must come before the dimensions and
        // the cells are asked for.
        check(freexl_select_active_worksheet(handle_, index));
        unsigned int rowCount = 0;
        unsigned short columnCount = 0;
        check(freexl_worksheet_dimensions(handle_, &rowCount, &columnCount));
        SheetRows rows(rowCount, std::vector<CellValue>(columnCount));
        for (unsigned int r = 0; r < rowCount; ++r)
            for (unsigned short c = 0; c < columnCount; ++c) rows[r][c] = cell(r, c);
        // The dimensions can cover rows without values at the bottom. They are dropped here, while
        // empty rows between filled ones stay.
        while (!rows.empty() && std::all_of(rows.back().begin(), rows.back().end(), [](const CellValue& v) {
            return std::holds_alternative<std::monostate>(v);
        }))
            rows.pop_back();
        return rows;
    }

    // Dates and times come as texts; they are read back to their day numbers so that they
    // are written as an .xlsx date cell is.
    CellValue cell(unsigned int row, unsigned short column) const {
        FreeXL_CellValue value;
        check(freexl_get_cell_value(handle_, row, column, &value));
        switch (value.type) {
        case FREEXL_CELL_INT: return static_cast<sqlite3_int64>(value.value.int_value);
        case FREEXL_CELL_DOUBLE: return numberCell(value.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: return std::string(value.value.text_value ? value.value.text_value : "");
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: {
            const std::string text = value.value.text_value ? value.value.text_value : "";
            const auto serial = automation::parseDate(text);
            // A text that does not read as a date is passed on as it is.
            return serial ? CellValue(automation::dateText(*serial)) : CellValue(text);
        }
        default: return {};
        }
    }

    const void* handle_ = nullptr;
};

// A legacy workbook is an OLE compound file; an .xlsx workbook is a ZIP archive.
bool isLegacyWorkbook(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char magic[8] = {};
    in.read(magic, sizeof magic);
    // A file that is missing or shorter than 8 bytes is not a legacy workbook, so it goes down the
    // .xlsx path.
    return in.gcount() == sizeof magic && std::memcmp(magic, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0;
}

MemoryTable tableOfRows(SheetRows rows, const std::string& sheet) {
    if (rows.empty()) throw Error("the sheet " + sheet + " is empty");
    std::size_t width = 0;
    // The widest row sets the number of columns, even when the heading row is shorter; the
    // headings it lacks become NULLs and then empty names.
    for (const auto& row : rows) width = std::max(width, row.size());
    for (auto& row : rows) row.resize(width);
    std::vector<std::string> header;
    for (const CellValue& v : rows.front()) header.push_back(headerText(v));
    // The heading must go before the types are derived, or its texts would make the columns TEXT.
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
}

// Adds the file only where the message lacks it: "the sheet A is empty" gains the workbook's name,
// while the errors of opening a legacy workbook name it already.
Error withFileName(const Error& e, const std::string& file) {
    return Error(std::string(e.what()).find(file) == std::string::npos ? "the workbook " + file + ": " + e.what()
                                                                       : e.what());
}

}  // namespace

MemoryTable loadExcelSheet(const ModuleArguments& args) {
    const std::string file = args.required("file");
    std::string sheet = args.required("sheet");
    if (!sheet.empty() && sheet.back() == '$') sheet.pop_back();
    // One "$" at the end has been taken off, so "Sheet1$" passes; a "$" that is still there, as in
    // "Sheet1$A1:B5", marks a range.
    if (sheet.find('$') != std::string::npos) throw Error("cell ranges of a sheet (" + sheet + ") cannot be read here");
    try {
        // The content of the file and not its extension picks the reader, so a renamed workbook is
        // still read. Both readers deliver the same kind of rows.
        return tableOfRows(isLegacyWorkbook(file) ? LegacyWorkbook(file).rows(sheet) : xlsxSheetRows(file, sheet),
                           sheet);
    } catch (const Error& e) {
        throw withFileName(e, file);
    }
}

}  // namespace jet

namespace jet {

std::vector<std::string> workbookTables(const std::string& path) {
    try {
        if (isLegacyWorkbook(path)) {
            std::vector<std::string> tables;
            // The "$" is the mark that loadExcelSheet() takes off again, so these names can be
            // used as its sheet argument.
            for (const auto& name : LegacyWorkbook(path).sheetNames()) tables.push_back(name + "$");
            return tables;
        }
        const ZipArchive zip(path);
        const auto workbook = parse(zip, "xl/workbook.xml", true);
        std::vector<std::string> tables;
        for (pugi::xml_node s : child(child(workbook, "workbook"), "sheets").children())
            if (localName(s) == "sheet") tables.push_back(std::string(s.attribute("name").value()) + "$");
        return tables;
    } catch (const Error& e) {
        throw withFileName(e, path);
    }
}

}  // namespace jet
