#pragma once
// The table catalogues of the desktop ODBC drivers for sources that are files: what the
// Excel driver lists for a workbook and the text driver for a folder, in the drivers' own
// names, so that callers reading a catalogue of tables find the tables they would query.

#include <string>
#include <vector>

namespace jet {

// The tables of a workbook (.xlsx or legacy .xls): each sheet's name followed by "$", in workbook order.
// Throws jet::Error when the workbook cannot be read.
std::vector<std::string> workbookTables(const std::string& path);

// The tables of a folder read by the text driver: the names of its ".txt" and ".csv" files
// (any letter case), sorted. Throws jet::Error when the folder cannot be read.
std::vector<std::string> textFolderTables(const std::string& folder);

}  // namespace jet
