/*
 * Lists the .txt and .csv files directly inside a folder, extensions compared without regard to
 * case, and throws an Error when the folder cannot be opened.
 */
#include "jet/file_source_catalogue.h"

#include "automation/vb_text.h"
#include "jet/error.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace jet {

std::vector<std::string> textFolderTables(const std::string& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) throw Error("the folder " + folder + " cannot be read: " + error.message());
    std::vector<std::string> tables;
    for (const auto& entry : entries) {
        // A subfolder named "a.csv" is skipped, as is an entry whose status cannot be read.
        if (!entry.is_regular_file(error)) continue;
        const std::string name = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if (automation::equalsNoCase(extension, ".txt") || automation::equalsNoCase(extension, ".csv"))
            tables.push_back(name);
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(tables.begin(), tables.end());
    return tables;
}

}  // namespace jet
