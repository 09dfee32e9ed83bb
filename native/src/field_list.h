#pragma once
// Field lists of the log and the record files: comma-separated names, trimmed, matched to a
// transfer's columns without regard to case.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "column_description.h"

namespace vumo {

// The names of a list, cut at commas, each without leading and trailing white space; empty
// pieces are dropped.
std::vector<std::string> splitFieldList(std::string_view list);

// For each field, the index of the first column whose name equals it without regard to
// case; none for a field that names no column.
std::vector<std::optional<size_t>> mapFieldsToColumns(std::span<const std::string> fields,
                                                      std::span<const ColumnDescription> columns);

// The columns a writer shows, in order: every column when no field is set, else the mapped
// fields in list order (unmatched fields left out); each with its 1-based list position.
struct ChosenColumn {
    size_t column;
    int position;
};
std::vector<ChosenColumn> chooseColumns(std::span<const std::string> fields,
                                        std::span<const ColumnDescription> columns);

}  // namespace vumo
