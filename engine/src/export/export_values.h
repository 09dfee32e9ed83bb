#pragma once
// The text of a value in an export file: as the recordset shows it (binary values in
// hexadecimal digits, dates as ISO texts, "" for Null), except that numbers carry every digit
// they need, so that whoever reads the file gets the value back exactly.

#include "automation/variant.h"

#include <string>

namespace ado {
class Recordset;
}

namespace zelk {

void AppendExportText(std::string& out, const automation::Variant& value);
std::string ExportText(const automation::Variant& value);

// Moves the recordset to its first row unless it has none.
void MoveToFirstRow(ado::Recordset& rst);

}  // namespace zelk
