/*
 * Turns engine entries into the texts that the pane shows and puts table names into its controls.
 * The text functions keep no state and touch no control; FillTableLists alone works on widgets,
 * with their signals blocked.
 */
#include "main/object_pane_entries.h"

#include "automation/vb_text.h"
#include "common/helpers/list_controls.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

#include <array>
#include <vector>

namespace tarnwick {

// "PK_Orders P" gives name "PK_Orders" and flag "P". "IX_Date " loses its blank in the trim and
// gets no flag, and "ORDER NO" stays whole because "NO" is no flag.
IndexEntry ParseIndexEntry(std::string_view entry) {
    const std::string trimmed = automation::Trim(entry);
    if (trimmed.find(' ') != std::string::npos) {
        for (const std::string_view flag : std::array<std::string_view, 3>{"PU", "P", "U"}) {
            // The leading blank belongs to the suffix, so a name such as "IX_GROUP" does not lose
            // its last letter.
            const std::string suffix = " " + std::string(flag);
            if (trimmed.ends_with(suffix))
                return {automation::Trim(std::string_view(trimmed).substr(0, trimmed.size() - suffix.size())),
                        std::string(flag)};
        }
    }
    return {trimmed, ""};
}

std::string IndexKindText(std::string_view flag) {
    if (flag == "P" || flag == "PU") return "primary key";
    return flag == "U" ? "unique" : "";
}

std::string ColumnEntry(const std::string& column, bool isKey) { return column + "  " + (isKey ? "*" : " "); }

std::string LongColumnsMessage(const automation::Collection& columns) {
    std::vector<std::string> names;
    for (const automation::Variant& column : columns) names.push_back(column.toString());
    const char* lead = names.size() > 1 ? "Long var fields, " : "Long var field, ";
    return lead + automation::Join(names, ", ") + ", will not be retrieved.";
}

// DBO_AliasCombo_Click empties the three controls before it calls this.
void FillTableLists(QWidget& pane, const automation::Collection& tableNames) {
    const QStringList names = EntryTexts(tableNames);
    auto* list = pane.findChild<QListWidget*>("DBO_TableList");
    const QSignalBlocker quietList(list);
    AppendListTexts(*list, names);
    list->setCurrentRow(-1);
    for (const char* name : {"DBO_TableCombo", "DBO_IndexTableCombo"}) {
        auto* combo = pane.findChild<QComboBox*>(name);
        // Without the block, the first name added would become current and start a reading of its
        // columns or indexes.
        const QSignalBlocker quiet(combo);  // filling chooses no table
        AppendListTexts(*combo, names);
        combo->setCurrentIndex(-1);
    }
}

}  // namespace tarnwick
