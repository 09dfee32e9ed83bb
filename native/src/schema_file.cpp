/*
 * Builds the persisted-recordset XML that describes a result's columns, and names the file it goes
 * into. createXmlFile runs the whole sequence: head, one attribute type per column, the end of the
 * schema, then the tail that closes an empty data section. The two public head writers differ only
 * in the numbers and attribute names they hand to the shared writeHead. Everything goes straight
 * to the caller's stream in document order, so a column type that cannot be described raises with
 * the earlier text already written.
 */
#include "schema_file.h"

#include <cstdio>
#include <fstream>

#include "ado/xml_rowset_text.h"
#include "automation/vb_text.h"
#include "text_copy.h"
#include "vumo_error.h"

namespace vumo {
namespace {

void line(std::ostream& out, const std::string& text) { out << text << automation::vbCrLf; }

// Both arguments are long long, so a format may only use lld conversions; one with a single
// conversion ignores b. The longest format here, with two 20-character numbers, still fits the 160
// bytes.
std::string numbered(const char* format, long long a, long long b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// names: the attribute name of each column; with realNames, a column whose name differs keeps
// it in rs:name.
void writeHead(std::ostream& out, const std::vector<ColumnDescription>& columns, const std::vector<int>& numbers,
               const std::vector<std::string>& names, bool realNames) {
    // The fixed opening travels with the first column's text, or directly with the schema end when
    // there are no columns.
    std::string head(ado::kRowsetHead);
    for (size_t i = 0; i < columns.size(); ++i) {
        ado::appendAttributeTypeStart(head, names[i], static_cast<size_t>(numbers[i]),
                                      realNames ? columns[i].name : names[i]);
        head += " rs:nullable='true' rs:write='true'>";
        head += automation::vbCrLf;
        // The pending text must leave before writeDataTypeLine writes to the same stream, or the
        // datatype line would come ahead of its own AttributeType.
        out << head;
        head.clear();
        writeDataTypeLine(out, columns[i]);
        line(out, "  </s:AttributeType>");
    }
    head += ado::kRowsetSchemaEnd;
    out << head;
}

}  // namespace

std::string resultSchemaFileName(const std::string& folder, int32_t conn, int32_t stmt, int32_t resultNumber) {
    char name[64];
    // Connection 1, statement 2, result 13 give VUMO_01_02_13.XML. The folder is put in front as
    // it is, so it must already end in its separator.
    std::snprintf(name, sizeof name, "VUMO_%2.2d_%2.2d_%2.2d.XML", conn, stmt, resultNumber);
    return folder + name;
}

void writeSchemaHead(std::ostream& out, const std::vector<ColumnDescription>& columns) {
    std::vector<int> numbers(columns.size());
    std::vector<std::string> names;
    for (size_t i = 0; i < numbers.size(); ++i) {
        numbers[i] = static_cast<int>(i + 1);
        const std::string& name = columns[i].name;
        // Attribute values are enclosed in single quotes, so a name holding one would end the
        // value early. Such a name, or an empty one, is replaced by its position: the third column
        // becomes fld03.
        const bool usable = !name.empty() && name.find('\'') == std::string::npos;
        names.push_back(usable ? name : numbered("fld%2.2lld", numbers[i]));
    }
    writeHead(out, columns, numbers, names, false);
}

void writeRecordSchemaHead(std::ostream& out, const std::vector<ColumnDescription>& columns,
                           const std::vector<int>& numbers, const std::vector<std::string>& attributeNames) {
    // Numbers and names are read by column index, so both need an entry for every column.
    writeHead(out, columns, numbers, attributeNames, true);
}

void writeDataTypeLine(std::ostream& out, const ColumnDescription& column) {
    const long long size = column.columnSize;
    // The cases are ODBC SQL type codes. Date, time and timestamp are matched as 9, 10 and 11; the
    // codes 91 to 93 end in the default.
    switch (column.sqlType) {
    case 1:
    case 12:
    case -8:
    case -9: return line(out, numbered("     <s:datatype dt:type='string' dt:maxLength='%lld' />", size));
    case -1:
    case -10: return line(out, "     <s:datatype dt:type='string' dt:maxLength='1073741823' rs:long='true'/>");
    case -2:
        return line(out,
                    numbered("     <s:datatype dt:type='bin.hex' dt:maxLength='%lld' rs:fixedlength='true'/>", size));
    case -3: return line(out, numbered("     <s:datatype dt:type='bin.hex' dt:maxLength='%lld' />", size));
    case -4:
    case -98:
    case -99: return line(out, "     <s:datatype dt:type='bin.hex' dt:maxLength='2147483647' rs:long='true'/>");
    case -401:
    case -402: return line(out, "     <s:datatype dt:type='bin.hex' dt:maxLength='65535' rs:long='true'/>");
    case -11: return line(out, "     <s:datatype dt:type='uuid' dt:maxLength='16' rs:fixedlength='true'/>");
    case -7:
        return line(out,
                    "     <s:datatype dt:type='boolean' dt:maxLength='2' rs:fixedlength='true' rs:maybenull='false'/>");
    case -6:
        return line(out, "     <s:datatype dt:type='ui1' dt:maxLength='1' rs:precision='3' rs:fixedlength='true'/>");
    case -5:
        return line(out, "     <s:datatype dt:type='i8' dt:maxLength='8' rs:precision='19' rs:fixedlength='true'/>");
    case 5:
        return line(out, "     <s:datatype dt:type='i2' dt:maxLength='2' rs:precision='5' rs:fixedlength='true' />");
    case 4:
        return line(out, "     <s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' />");
    case 7:
        return line(out, "     <s:datatype dt:type='r4' dt:maxLength='4' rs:precision='7' rs:fixedlength='true' />");
    case 6:
    case 8:
        return line(out,
                    "     <s:datatype dt:type='float' dt:maxLength='8' rs:precision='15' rs:fixedlength='true' />");
    case 2:
    case 3:
        // With neither digits nor size there is no precision to declare, so the number is marked
        // as not fixed.
        if (column.decimalDigits == 0 && column.columnSize == 0)
            return line(out,
                        "     <s:datatype dt:type='number' dt:maxLength='19' rs:scale='0' rs:precision='0' "
                        "rs:fixedlength='false'/>");
        // Scale comes before precision: a decimal of size 10 with 2 digits gives rs:scale='2'
        // rs:precision='10'.
        return line(out, numbered("     <s:datatype dt:type='number' dt:maxLength='19' rs:scale='%lld' "
                                  "rs:precision='%lld' rs:fixedlength='true'/>",
                                  column.decimalDigits, size));
    case 9: return line(out, "     <s:datatype dt:type='date' dt:maxLength='6' rs:fixedlength='true'/>");
    case 10: return line(out, "     <s:datatype dt:type='time' dt:maxLength='6' rs:fixedlength='true'/>");
    case 11:
        return line(out,
                    "     <s:datatype dt:type='dateTime' dt:maxLength='16' rs:scale='0' rs:precision='19' "
                    "rs:fixedlength='true' />");
    default: raiseError(ErrorCode::UnknownDataType, errorPlaceText(column.sqlType, "CreateXMLFile"));
    }
}

void writeRowsetTail(std::ostream& out) { out << ado::kRowsetDataEnd; }

void createXmlFile(const std::string& path, const std::vector<ColumnDescription>& columns) {
    // Binary mode keeps the explicit CR LF line ends from being translated again on Windows; an
    // existing file is emptied first.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) raiseError(ErrorCode::CannotCreateFile, path);
    writeSchemaHead(out, columns);
    writeRowsetTail(out);
}

}  // namespace vumo
