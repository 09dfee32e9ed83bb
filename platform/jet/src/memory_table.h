#pragma once
// Tables that are read whole when they are opened (an HTML table, an Excel sheet) and
// served from memory. One module serves them all; its client data is the loader.

#include <sqlite3.h>

#include <string>
#include <variant>
#include <vector>

#include "vtab_support.h"

namespace jet {

using CellValue = std::variant<std::monostate, sqlite3_int64, double, std::string>;

// The value as a column's result: bytes as a text, or as a blob when asBlob.
void resultCell(sqlite3_context* ctx, const CellValue& value, bool asBlob = false);

struct MemoryTable {
    std::vector<ColumnDeclaration> columns;
    std::vector<std::vector<CellValue>> rows;  // each as wide as columns
};

// Loads the table that the module arguments name; throws jet::Error.
using TableLoader = MemoryTable (*)(const ModuleArguments& args);

// Column names from a header row: never empty ("F1", "F2" ...) and never repeated.
std::vector<std::string> uniqueColumnNames(const std::vector<std::string>& header);

// A table of texts typed by column: a column whose every filled value is a whole number
// is INTEGER, one of numbers DOUBLE, any other TEXT; empty texts are NULL.
MemoryTable tableFromTexts(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows);

// Registers the module under name with its loader.
int registerMemoryTableModule(sqlite3* db, const char* name, TableLoader loader);

}  // namespace jet
