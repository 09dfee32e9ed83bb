/*
 * Turns a comma-separated list of column names into the columns a writer shows. The text is cut
 * into names, the names are looked up among the column descriptions, and chooseColumns pairs each
 * hit with its place in the list. Nothing is kept between calls.
 */
#include "field_list.h"

#include "automation/vb_text.h"
#include "sqltext/scanner.h"
#include "text_copy.h"

namespace vumo {

std::vector<std::string> splitFieldList(std::string_view list) {
    std::vector<std::string> names;
    size_t start = 0;
    // The end itself is a valid start: "a," has size 2, and its last piece begins at 2, is empty
    // and is dropped. After the last piece start is size + 1, which ends the loop.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        const std::string_view name = sqltext::trimBlanks(list.substr(start, comma - start));
        if (!name.empty()) names.emplace_back(name);
        start = comma + 1;
    }
    return names;
}

std::vector<std::optional<size_t>> mapFieldsToColumns(std::span<const std::string> fields,
                                                      std::span<const ColumnDescription> columns) {
    std::vector<std::optional<size_t>> map;
    map.reserve(fields.size());
    for (const std::string& field : fields) {
        std::optional<size_t> found;
        for (size_t i = 0; i < columns.size() && !found; ++i) {
            if (automation::equalsNoCase(field, columns[i].name)) found = i;
        }
        map.push_back(found);
    }
    return map;
}

std::vector<ChosenColumn> chooseColumns(std::span<const std::string> fields,
                                        std::span<const ColumnDescription> columns) {
    std::vector<ChosenColumn> chosen;
    if (fields.empty()) {
        for (size_t i = 0; i < columns.size(); ++i) chosen.push_back({i, static_cast<int>(i + 1)});
        return chosen;
    }
    const std::vector<std::optional<size_t>> map = mapFieldsToColumns(fields, columns);
    for (size_t k = 0; k < map.size(); ++k) {
        // A field without a column still uses up its position: of two fields with only the second
        // matched, that one gets position 2.
        if (map[k]) chosen.push_back({*map[k], static_cast<int>(k + 1)});
    }
    return chosen;
}

}  // namespace vumo
