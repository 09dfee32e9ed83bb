#pragma once
// Result-set schema files: the persisted-recordset XML (ADO rowset format) that declares a
// result's columns and holds an empty data section.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "column_description.h"

namespace vumo {

// "<TempDir>VUMO_cc_ss_rr.XML", each number at least two digits.
std::string resultSchemaFileName(const std::string& folder, int32_t conn, int32_t stmt, int32_t resultNumber);

// Writes the whole file. Raises -17 (argument the path) when it cannot be created, -12 when a
// column's type has no data-type line (the file then stays, incomplete).
void createXmlFile(const std::string& path, const std::vector<ColumnDescription>& columns);

// The parts, also used by the record files.
void writeSchemaHead(std::ostream& out, const std::vector<ColumnDescription>& columns);
// The head of a record file: each column with its own number, under the attribute name its
// rows use (a column whose name is no such name keeps it in rs:name).
void writeRecordSchemaHead(std::ostream& out, const std::vector<ColumnDescription>& columns,
                           const std::vector<int>& numbers, const std::vector<std::string>& attributeNames);
void writeDataTypeLine(std::ostream& out, const ColumnDescription& column);
void writeRowsetTail(std::ostream& out);

}  // namespace vumo
