#pragma once
// A worksheet added to an existing .xlsx package: the worksheet part, its entry in the
// workbook, its relationship and its content type are added; every other part keeps its
// bytes (libzip copies members it was not asked to change as they are).

#include <filesystem>
#include <string>

namespace jet {

struct AddedWorksheet {
    std::string name;
    // The worksheet part as a one-sheet workbook of libxlsxwriter holds it: strings inline,
    // the cells of dates carrying that workbook's first added style (s="1").
    std::string xml;
    bool hasDates = false;
};

// Throws jet::Error when the file is no readable workbook, or already has a sheet of that
// name (compared without regard to case, as spreadsheet programs do); the file is then left
// as it was.
void addWorksheetToPackage(const std::filesystem::path& workbook, const AddedWorksheet& sheet);

}  // namespace jet
