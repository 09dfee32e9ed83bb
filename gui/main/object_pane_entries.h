#pragma once
// The texts that the database-object pane lists: table names into its three table lists, column
// entries with their key mark, index entries as the engine gives them ("name P", "name PU",
// "name U" or "name "), the kind of an index, and the message naming left-out long columns.

#include "automation/collection.h"

#include <string>
#include <string_view>

class QWidget;

namespace tarnwick {

struct IndexEntry {
    std::string name;
    std::string flag;  // "P", "PU", "U" or ""
};

IndexEntry ParseIndexEntry(std::string_view entry);
// "primary key" for "P" and "PU", "unique" for "U", else "".
std::string IndexKindText(std::string_view flag);
// The column name, two blanks, then "*" for a key column or a blank.
std::string ColumnEntry(const std::string& column, bool isKey);
// "Long var field, a, will not be retrieved." (or "fields" for two or more).
std::string LongColumnsMessage(const automation::Collection& columns);

// Every name, in order, into the pane's table list and its two table combos, none chosen.
void FillTableLists(QWidget& pane, const automation::Collection& tableNames);

}  // namespace tarnwick
