/*
 * Builds the lines that describe an exported text file and merges them into the schema.ini beside
 * it. WriteSchemaIni finds the folder from the export path and passes on what SchemaIniSection
 * makes of the fields; MergeSchemaIni reads the present file whole, has the section merged in and
 * writes the result through a FileReplacement. The rows are not read, so it does not matter where
 * the recordset stands.
 */
#include "export/schema_ini.h"

#include "ado/recordset.h"
#include "automation/vb_text.h"
#include "base/file_errors.h"
#include "system/file_replacement.h"
#include "system/path_parts.h"
#include "zelk/engine_errors.h"

#include "jet/text_file_format.h"

#include <cerrno>
#include <fstream>

namespace zelk {
namespace {

// The files hold UTF-8 text: code page 65001, whatever the kind of file.
constexpr const char* kCharacterSet = "CharacterSet = 65001";

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A missing file counts as an empty one. Another failure must stop here, or the merge
        // would replace a file it could not read and lose the sections of other exports.
        if (errno != ENOENT) RaiseFileError("Cannot read", path, errno);
        return lines;
    }
    for (std::string line; std::getline(in, line);) {
        // MergeSchemaIni ends each line with CR LF itself; a CR kept here would be doubled at
        // every merge.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    // A read error ends the loop just as the end of the file does; unchecked, a shortened list
    // would be written back.
    if (in.bad()) RaiseFileError("Cannot read", path, EIO);
    return lines;
}

}  // namespace

std::string JetTypeName(const ado::Field& field) {
    switch (field.type()) {
    case ado::adSmallInt:
    case ado::adBoolean:
    case ado::adTinyInt:
    case ado::adUnsignedTinyInt:
    case ado::adUnsignedSmallInt: return "INTEGER";
    case ado::adInteger:
    case ado::adUnsignedInt: return "LONG";
    case ado::adDate:
    case ado::adDBDate:
    case ado::adDBTime:
    case ado::adDBTimeStamp: return "DATETIME";
    case ado::adSingle:
    case ado::adDouble: return "FLOAT";
    case ado::adDecimal:
    case ado::adNumeric:
        if (field.precision() != 0) return "FLOAT";
        return field.numericScale() >= 10 ? "CHAR" : "LONG";
    case ado::adLongVarChar:
    case ado::adLongVarWChar:
    case ado::adLongVarBinary: return "LONGCHAR";
    // Binary values are written as hexadecimal digits: text, not Jet's one-byte numbers.
    default: return "CHAR";
    }
}

std::vector<std::string> SchemaIniSection(ado::Recordset& rst, const std::string& path, bool fixed,
                                          const std::vector<std::int32_t>& widths) {
    std::vector<std::string> section{"[" + FileNameOf(path) + "]"};
    if (fixed)
        section.insert(section.end(),
                       {"ColNameHeader = False", "Format = FixedLength", "MaxScanRows = 5", kCharacterSet});
    else
        section.insert(section.end(), {"ColNameHeader = True", kCharacterSet, "Format = CSVDelimited"});
    const auto& fields = rst.fields();
    for (std::size_t i = 0; i < fields.count(); ++i) {
        const ado::Field& field = fields.item(i);
        // Fixed-width callers must give a width for each field, as at() throws on a short list;
        // delimited ones may pass an empty list.
        const std::int32_t width = fixed ? widths.at(i) : field.definedSize();
        // Columns count from 1: a first field Id of type adInteger with width 5 gives "Col1=Id
        // LONG Width 5".
        std::string line = "Col" + std::to_string(i + 1) + "=" + field.name() + " " + JetTypeName(field);
        // A field that states no size (a fabricated one) leaves the width to the driver.
        if (width > 0) line += " Width " + std::to_string(width);
        section.push_back(std::move(line));
    }
    return section;
}

void WriteSchemaIni(ado::Recordset& rst, const std::string& path, bool fixed, const std::vector<std::int32_t>& widths) {
    MergeSchemaIni(FolderPrefixOf(path) + "schema.ini", SchemaIniSection(rst, path, fixed, widths));
}

void MergeSchemaIni(const std::string& iniPath, const std::vector<std::string>& section) {
    std::vector<std::string> lines = jet::mergeSchemaIniSection(readLines(iniPath), section);
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    FileReplacement file(iniPath);
    file.write(text);
    file.replaceExisting();
}

}  // namespace zelk
