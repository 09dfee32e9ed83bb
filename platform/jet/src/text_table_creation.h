#pragma once
// A new comma-delimited text file, made by SELECT ... INTO a table of a text folder: its
// header row, and its section in the folder's schema.ini (replacing an older section of
// that file, keeping the others).

#include <filesystem>
#include <string>
#include <vector>

namespace jet {

struct NewTextColumn {
    std::string name;
    std::string declaredType;  // as SQLite reports it for the SELECT; may be empty
};

// Throws jet::Error when the file exists already or cannot be written.
void createDelimitedTextFile(const std::filesystem::path& folder, const std::string& fileName,
                             const std::vector<NewTextColumn>& columns);

}  // namespace jet
