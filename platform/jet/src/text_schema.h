#pragma once
// The description of a text file as the Jet text driver reads it: a section of the
// folder's "schema.ini" (Format, ColNameHeader, MaxScanRows, CharacterSet, TextDelimiter,
// Coln=name type [Width n]) or, without one, a comma-delimited file with a header row.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace jet {

enum class TextValueType { Integer, Real, Date, Text, LongText };

struct TextColumn {
    std::string name;
    TextValueType type = TextValueType::Text;
    std::size_t width = 0;  // characters; required for fixed width
};

struct TextSchema {
    bool fixedWidth = false;
    char delimiter = ',';
    char quote = '"';  // '\0' when values are never quoted
    bool header = true;
    std::size_t maxScanRows = 25;     // rows read to guess types; 0 reads all
    std::vector<TextColumn> columns;  // empty: from the header row (or F1, F2 ...)
    bool fromSchemaIni = false;
};

// The file of that name in folder, its letter case disregarded when no exact match exists.
std::optional<std::filesystem::path> findFileIgnoringCase(const std::filesystem::path& folder, const std::string& name);

// The section of fileName in folder's schema.ini, or the defaults when there is none.
// Throws jet::Error naming the line for a malformed section.
TextSchema readTextSchema(const std::filesystem::path& folder, const std::string& fileName);

std::string declaredType(const TextColumn& column);

}  // namespace jet
