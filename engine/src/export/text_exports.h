#pragma once
// Recordsets saved as delimited or fixed-width text files, each with its section in the
// folder's schema.ini so that the text driver reads the file back as a table. Both write the
// rows from the first one on and leave the recordset after its last row.

#include "export/export_options.h"

#include <string>

namespace ado {
class Recordset;
}

namespace zelk {

// A header line of the field names, then one record per row. Values that hold a delimiter, a
// quote or a line break, that begin or end with a blank, or that are empty texts stand
// between double quotes (quotes inside doubled); Null is an empty field. The schema.ini
// section is written for the default delimiters only.
bool SaveAsDelimitedText(ado::Recordset& rst, const std::string& path, const TextDelimiters& delimiters);

// Each value right-aligned in a column as wide as the longest value plus one, rows separated
// by CR LF, no header. A value with a line break cannot be written (the file is left as it was).
bool SaveAsFixedText(ado::Recordset& rst, const std::string& path);

}  // namespace zelk
