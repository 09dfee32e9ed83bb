#pragma once
// The description of an exported text file for the Jet text driver: a section of the
// "schema.ini" in the file's folder, which replaces an older section of the same file and
// keeps the sections of other files.

#include <cstdint>
#include <string>
#include <vector>

namespace ado {
class Field;
class Recordset;
}  // namespace ado

namespace zelk {

// The Jet type word of a field ("INTEGER", "LONG", "DATETIME", "FLOAT", "BYTE", "LONGCHAR",
// "CHAR") by its ADO type.
std::string JetTypeName(const ado::Field& field);

// The section's lines for the export file at path: fixed-width ones with the given widths (one
// per field, in field order), delimited ones with each field's defined size.
std::vector<std::string> SchemaIniSection(ado::Recordset& rst, const std::string& path, bool fixed,
                                          const std::vector<std::int32_t>& widths);

// Writes the section of the export file at path into the schema.ini of its folder.
void WriteSchemaIni(ado::Recordset& rst, const std::string& path, bool fixed, const std::vector<std::int32_t>& widths);

// Puts the section into the schema.ini at iniPath (made when missing).
void MergeSchemaIni(const std::string& iniPath, const std::vector<std::string>& section);

}  // namespace zelk
