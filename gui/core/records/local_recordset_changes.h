#pragma once
// Making the record editor's local result show what an executed statement did to the table:
// directly, when its WHERE text serves as a filter of the local recordset and its values fit
// the fields (tried first on a one-row shadow copy), or by the key columns of the rows read
// again from the database. Recordset errors reach the caller, but for the procedures that
// answer with false.

#include "automation/collection.h"
#include "ui/user_interface.h"

#include <memory>
#include <string>
#include <vector>

namespace ado {
class Field;
class Recordset;
}  // namespace ado

namespace tarnwick {

// A disconnected copy of the recordset's structure without its long fields (names joined by
// ", "), holding the current row, or one new empty row when the recordset has none. A failure
// is shown and gives null.
std::shared_ptr<ado::Recordset> MakeShadowRecordset(ado::Recordset& recordset, const std::string& longFieldNames,
                                                    ui::UserInterface& userInterface);

// The filter is set (false when the recordset refuses it).
bool TryFilter(ado::Recordset& recordset, const std::string& filter);
// The filter can be set (and is removed again); false for no recordset.
bool FilterIsValid(const std::string& filter, ado::Recordset* recordset);
// Every value whose name is a field's takes its place in the current row (NULLs are left
// alone); false for no recordset or at the first value the field refuses.
bool SetFieldValues(const automation::Collection& values, ado::Recordset* recordset);

// True when the DELETE's WHERE text, as the local result reads it (localStatement), filters the
// shadow; otherwise select receives the SELECT of the key columns (names as the server takes
// them) of the rows the statement deletes ("" after a failure).
bool PrepareDeleteMirror(ado::Recordset* shadow, const std::string& statement, const std::string& localStatement,
                         const std::string& table, const std::vector<std::string>& keyFields, std::string& select);

// The statement's own change, applied to the rows that its WHERE text selects as a filter.
// Nothing when the filter is refused. The recordset ends without a filter.
void MirrorDelete(ado::Recordset& recordset, const std::string& statement);
void MirrorUpdate(ado::Recordset& recordset, const std::string& statement, ui::UserInterface& userInterface);
void MirrorInsert(ado::Recordset& recordset, const std::string& statement, ui::UserInterface& userInterface);

// The filter that finds the current row of the recordset by its key columns:
// "ID=5 AND NAME='O''Brien'", "NAME IS NULL" for a null.
std::string KeyFilterText(ado::Recordset& recordset, const std::vector<std::string>& keyFields);
// The value as a filter literal: text and date types quoted (quotes doubled), others as text.
std::string QuotedFieldValue(const ado::Field& field);

// The target's rows with the keys of the source's rows removed; updated with the source's
// values of names; and the source's rows added. Rows match as KeyFilterText's filter would
// match them, found through an index of the target's keys (a filter per source row would read
// every target row again for each). The target ends without a filter.
void DeleteMatchingRows(ado::Recordset& source, ado::Recordset& target, const std::vector<std::string>& keyFields);
void UpdateMatchingRows(ado::Recordset& source, ado::Recordset& target, const std::vector<std::string>& keyFields,
                        const std::vector<std::string>& names);
void AppendAllRows(ado::Recordset& source, ado::Recordset& target);

}  // namespace tarnwick
