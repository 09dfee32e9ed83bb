#pragma once
// The external-table modules of the extension.

#include <sqlite3.h>

#include "memory_table.h"

namespace jet {

// jet_odbc(source=N, part='schema', qpart='Table', ...): a table of an ODBC data source
// (part: a name written bare, qpart: one written quoted or in brackets);
// N is a number of the SourceRegistry. Read, with "=" conditions passed to the server,
// and insert.
const sqlite3_module& odbcTableModule();

// jet_text(folder='...', file='name.txt' [, fixed=1]): a delimited or fixed-width text
// file described by schema.ini or by its header row. Read and insert (append).
const sqlite3_module& textTableModule();

// jet_excel_new(file='...', sheet='name', column='a', type='INTEGER', ...): a sheet of a
// new .xlsx workbook, written when the statement that fills it commits.
const sqlite3_module& newExcelSheetModule();

// Loaders of the memory-table module (memory_table.h):
// jet_html(file='...', table='name'): a table of an HTML file, named by its caption or
// the last text of its first row. Read only.
MemoryTable loadHtmlTable(const ModuleArguments& args);
// jet_excel(file='...', sheet='name'): a sheet of an .xlsx workbook, its first row naming
// the columns. Read only.
MemoryTable loadExcelSheet(const ModuleArguments& args);
// jet_dbase(folder='...', table='name'): a .dbf table of a dBase folder with its memo file.
// Read only.
MemoryTable loadDbaseTable(const ModuleArguments& args);

}  // namespace jet
