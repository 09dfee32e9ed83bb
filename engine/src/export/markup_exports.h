#pragma once
// Recordsets saved as markup: the persisted XML rowset, an XSL stylesheet that shows such a
// file as an HTML table, and an HTML table. Texts are escaped, so that XML and HTML parsers
// read back every value as it is.

#include <string>

namespace ado {
class Recordset;
}

namespace zelk {

// The recordset's XML rowset file; an existing file is not replaced (the recordset's own
// failure is raised).
bool SaveAsXml(ado::Recordset& rst, const std::string& path);

// A stylesheet that shows the XML rowset of the recordset's fields as an HTML table.
bool SaveXslStylesheet(ado::Recordset& rst, const std::string& path);

// An HTML page with the recordset as a table under the caption (empty: the file's base name).
// Writes the rows from the first one on and leaves the recordset after its last row.
bool SaveAsHtml(ado::Recordset& rst, const std::string& path, std::string& caption);

}  // namespace zelk
