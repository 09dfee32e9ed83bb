/*
 * Repeats the effect of INSERT, UPDATE and DELETE statements on rows held in memory. The Mirror
 * procedures parse the statement, and those for UPDATE and DELETE use its WHERE text as a filter;
 * DeleteMatchingRows and UpdateMatchingRows find rows by key values instead. Both ways first
 * gather bookmarks and only then change rows, in one unfiltered walk, so that a change cannot
 * disturb the search. MakeShadowRecordset, FilterIsValid and SetFieldValues let a caller test a
 * condition or values on a copy first. The walks move the current row and clear the filter, so
 * neither survives a call.
 */
#include "core/records/local_recordset_changes.h"

#include "common/framework/shared_procedures.h"
#include "common/results/recordset_utilities.h"
#include "core/records/result_helpers.h"
#include "core/records/statement_read_back.h"

#include "ado/field.h"
#include "ado/recordset.h"
#include "ado/value_compare.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "zelk/text_values.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace tarnwick {
namespace {

using RowMarks = std::unordered_set<std::int64_t>;

// The bookmark as an integer is a row's identity in the sets, the map and the index below, so it
// must stay the same while other rows are updated or deleted.
std::int64_t bookmarkOf(const ado::Recordset& recordset) { return recordset.bookmark().toInt64(); }

// The bookmarks of the rows that the filter lets through; the filter is removed afterwards.
RowMarks filteredRows(ado::Recordset& recordset, const std::string& filter) {
    RowMarks marks;
    recordset.setFilter(filter);
    // Tested after the filter is set, because the question is whether the filter lets rows
    // through, not whether the recordset holds some.
    if (!RecordsetIsEmpty(recordset))
        for (recordset.moveFirst(); !recordset.eof(); recordset.moveNext()) marks.insert(bookmarkOf(recordset));
    recordset.clearFilter();
    return marks;
}

// Calls change on each marked row, walking the rows once in order: rows are changed by mark so
// that a change of a filtered column cannot move rows out of the walk, and in one walk because
// a jump to a bookmark searches the rows.
void forEachMarkedRow(ado::Recordset& recordset, RowMarks marks, const std::function<void()>& change) {
    // Without this, marked rows outside a filter still in force would be missed. The marks are a
    // copy that is used up: erase gives 1 only the first time a bookmark is met, so change runs at
    // most once for a row. As moveNext follows at once, change must not move to another row
    // itself.
    recordset.clearFilter();
    if (marks.empty() || RecordsetIsEmpty(recordset)) return;
    for (recordset.moveFirst(); !recordset.eof(); recordset.moveNext())
        if (marks.erase(bookmarkOf(recordset)) != 0) change();
}

// The target's rows ordered by their key values, so that each source row finds the rows its
// key filter would find by a binary search instead of a filter over every row: values compare
// as the filter compares them (ado::compareValues), the source's converted to the target
// field's kind as a filter literal would be.
class KeyRowIndex {
public:
    // Reads the keys once, as they stand now. Later changes of the target do not reach the index,
    // so lookups have to be finished before rows are changed.
    KeyRowIndex(ado::Recordset& target, const std::vector<std::string>& keyFields) : keyFields_(keyFields) {
        target.clearFilter();
        for (const std::string& name : keyFields) kinds_.push_back(ado::valueKindOf(target.fields().item(name).type()));
        if (RecordsetIsEmpty(target)) return;
        for (target.moveFirst(); !target.eof(); target.moveNext()) {
            Entry entry{{}, bookmarkOf(target)};
            for (const std::string& name : keyFields) entry.key.push_back(target.fields().item(name).value());
            entries_.push_back(std::move(entry));
        }
        // A stable sort keeps rows with equal keys in the target's order. It must use the same
        // comparison as equal_range in rowsMatching, or the binary search would miss rows.
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return less(a.key, b.key); });
    }

    // The bookmarks of the target rows whose keys equal those of the source's current row.
    std::vector<std::int64_t> rowsMatching(ado::Recordset& source) const {
        Entry probe;
        for (std::size_t i = 0; i < keyFields_.size(); ++i) {
            const automation::Variant value = source.fields().item(keyFields_[i]).value();
            // A null goes into the probe unconverted, as it has no value to convert. Text "5"
            // looked up against an integer key becomes the number 5 first.
            probe.key.push_back(value.isNull() ? value : value.convertTo(kinds_[i]));
        }
        const auto [first, last] = std::equal_range(entries_.begin(), entries_.end(), probe,
                                                    [](const Entry& a, const Entry& b) { return less(a.key, b.key); });
        std::vector<std::int64_t> bookmarks;
        for (auto it = first; it != last; ++it) bookmarks.push_back(it->bookmark);
        return bookmarks;
    }

private:
    struct Entry {
        std::vector<automation::Variant> key;
        std::int64_t bookmark = 0;
    };
    // The first column that differs decides: (1, "B") sorts before (2, "A") because 1 is less than
    // 2, and the second column is not looked at. Equal keys give false, as the sort and the search
    // require. Both keys hold one value per key field, so the size of a serves for both.
    static bool less(const std::vector<automation::Variant>& a, const std::vector<automation::Variant>& b) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            const int order = ado::compareValues(a[i], b[i]);
            if (order != 0) return order < 0;
        }
        return false;
    }

    std::vector<std::string> keyFields_;
    // Runs parallel to keyFields_: kinds_[i] is the target's kind for keyFields_[i].
    std::vector<automation::VarType> kinds_;
    std::vector<Entry> entries_;
};

void rewind(ado::Recordset& recordset) {
    if (!RecordsetIsEmpty(recordset)) recordset.moveFirst();
}

// A statement's value for a field; an expression (an error value) raises type mismatch.
const automation::Variant& statementValue(const automation::Collection& values, const std::string& name) {
    const automation::Variant& value = values.item(name);
    // StripQuotes gives an error value for text such as UPPER('a'), whose result is known only to
    // the database. Raising here keeps it from being stored as if it were data.
    if (value.type() == automation::VarType::Error)
        automation::raiseRuntimeError(automation::vb_error::kTypeMismatch,
                                      "The value of " + name + " is an expression, not a value.");
    return value;
}

// Walks the recordset's fields rather than the values, so a column that the recordset lacks is
// passed over. A NULL is written, unlike in SetFieldValues. The caller has to call update
// afterwards.
void setValues(ado::Recordset& recordset, const automation::Collection& values) {
    for (ado::Field& field : recordset.fields()) {
        const std::string name = automation::Trim(field.name());
        if (values.contains(name)) field.setValue(statementValue(values, name));
    }
}

// The field's type decides, not the look of the value: 5 in a VarChar field becomes '5', in an
// integer field it stays 5.
bool quotedType(std::int32_t type) {
    switch (type) {
    case ado::adVarChar:
    case ado::adChar:
    case ado::adWChar:
    case ado::adVarWChar:
    case ado::adDate:
    case ado::adDBDate:
    case ado::adDBTime:
    case ado::adDBTimeStamp: return true;
    default: return false;
    }
}

}  // namespace

std::shared_ptr<ado::Recordset> MakeShadowRecordset(ado::Recordset& recordset, const std::string& longFieldNames,
                                                    ui::UserInterface& userInterface) {
    try {
        const std::vector<std::string> longFields = automation::Split(longFieldNames, ", ");
        std::vector<std::string> names;
        for (const ado::Field& field : recordset.fields())
            if (NotInCollection(longFields, field.name())) names.push_back(field.name());
        const std::string fieldList = JoinItems(names, ",");
        // Without a current row there is nothing to copy, so only the structure is taken and a new
        // row is added, which gives SetFieldValues a row to write into.
        if (recordset.recordCount() <= 0 || recordset.bof() || recordset.eof()) {
            std::shared_ptr<ado::Recordset> shadow = CopyRecordsetRows(recordset, 0, fieldList);
            shadow->addNew();
            return shadow;
        }
        return CopyRecordsetRows(recordset, 1, fieldList);
    } catch (const std::exception& error) {
        userInterface.message(ErrorDescription(error));
        return nullptr;
    }
}

// On success the filter stays in force, and removing it is left to the caller.
bool TryFilter(ado::Recordset& recordset, const std::string& filter) {
    try {
        recordset.setFilter(filter);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A successful test also drops the filter that the recordset had before.
bool FilterIsValid(const std::string& filter, ado::Recordset* recordset) {
    if (!recordset) return false;
    try {
        recordset->setFilter(filter);
        recordset->clearFilter();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool SetFieldValues(const automation::Collection& values, ado::Recordset* recordset) {
    if (!recordset) return false;
    try {
        for (ado::Field& field : recordset->fields()) {
            const std::string name = automation::Trim(field.name());
            // NULL is tested first, so it never reaches the field. An expression raises in
            // statementValue and so ends as false; fields set before that keep their new values.
            if (values.contains(name) && !values.item(name).isNull()) field.setValue(statementValue(values, name));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PrepareDeleteMirror(ado::Recordset* shadow, const std::string& statement, const std::string& localStatement,
                         const std::string& table, const std::vector<std::string>& keyFields, std::string& select) {
    if (!shadow) return false;
    try {
        std::string local = localStatement;
        // CutWhereClause shortens its argument, hence the copies. On true, select is left
        // untouched.
        if (FilterIsValid(CutWhereClause(local), shadow)) return true;
        std::string cut = statement;
        const std::string where = CutWhereClause(cut);
        // Built from the statement as the server reads it, not from the local form. With the keys
        // ID and NAME, "DELETE FROM T WHERE ID=5" gives "SELECT ID,NAME FROM T WHERE ID=5". It has
        // to run before the DELETE, while the rows still exist.
        select = "SELECT " + JoinItems(keyFields, ",") + " FROM " + table + (where.empty() ? "" : " WHERE " + where);
        return false;
    } catch (const std::exception&) {
        select.clear();
        return false;
    }
}

void MirrorDelete(ado::Recordset& recordset, const std::string& statement) {
    std::string cut = statement;
    const std::string where = CutWhereClause(cut);
    // Only a test, so that a refused filter ends quietly; filteredRows sets the same filter again
    // to gather the marks.
    if (!TryFilter(recordset, where)) return;
    forEachMarkedRow(recordset, filteredRows(recordset, where), [&] { recordset.deleteRecord(); });
    recordset.clearFilter();
    // The walk ends past the last row, so the recordset is put back on a row if one is left.
    rewind(recordset);
}

void MirrorUpdate(ado::Recordset& recordset, const std::string& statement, ui::UserInterface& userInterface) {
    std::string where;
    automation::Collection values;
    // Parsing comes first, so a malformed statement raises before a row is touched.
    ParseUpdateStatement(statement, where, values, nullptr, userInterface);
    if (!TryFilter(recordset, where)) return;
    forEachMarkedRow(recordset, filteredRows(recordset, where), [&] {
        setValues(recordset, values);
        recordset.update();
    });
    recordset.clearFilter();
}

void MirrorInsert(ado::Recordset& recordset, const std::string& statement, ui::UserInterface& userInterface) {
    automation::Collection values;
    ParseInsertStatement(statement, values, nullptr, userInterface);
    // Added only after the parsing has succeeded, so a malformed statement leaves no half-made row
    // behind.
    recordset.addNew();
    setValues(recordset, values);
    recordset.update();
}

std::string KeyFilterText(ado::Recordset& recordset, const std::vector<std::string>& keyFields) {
    std::vector<std::string> terms;
    for (const std::string& name : keyFields) {
        const ado::Field& field = recordset.fields().item(name);
        // "=" does not match a null, so it needs its own term: ID 5 with a null NAME gives "ID=5
        // AND NAME IS NULL".
        terms.push_back(field.value().isNull() ? field.name() + " IS NULL"
                                               : field.name() + "=" + QuotedFieldValue(field));
    }
    return JoinItems(terms, " AND ");
}

std::string QuotedFieldValue(const ado::Field& field) {
    const std::string text = field.value().textOrEmpty();
    return quotedType(field.type()) ? zelk::TextLiteral(text) : text;
}

void DeleteMatchingRows(ado::Recordset& source, ado::Recordset& target, const std::vector<std::string>& keyFields) {
    if (RecordsetIsEmpty(source)) return;
    const KeyRowIndex index(target, keyFields);
    // A set, because two source rows with the same key find the same target row, which must be
    // deleted once.
    RowMarks marks;
    for (source.moveFirst(); !source.eof(); source.moveNext())
        for (std::int64_t bookmark : index.rowsMatching(source)) marks.insert(bookmark);
    forEachMarkedRow(target, std::move(marks), [&] { target.deleteRecord(); });
    target.clearFilter();
}

void UpdateMatchingRows(ado::Recordset& source, ado::Recordset& target, const std::vector<std::string>& keyFields,
                        const std::vector<std::string>& names) {
    if (RecordsetIsEmpty(source)) return;
    // The matching is complete before the first change, so names may include a key column: rows
    // are still found by their old keys.
    const KeyRowIndex index(target, keyFields);
    std::unordered_map<std::int64_t, std::vector<automation::Variant>> newValues;  // a later source row wins
    for (source.moveFirst(); !source.eof(); source.moveNext()) {
        std::vector<automation::Variant> values;
        // Kept in the order of names, so values[i] belongs to names[i] when the row is written.
        for (const std::string& name : names) values.push_back(source.fields().item(name).value());
        for (std::int64_t bookmark : index.rowsMatching(source)) newValues[bookmark] = values;
    }
    RowMarks marks;
    for (const auto& entry : newValues) marks.insert(entry.first);
    forEachMarkedRow(target, std::move(marks), [&] {
        const std::vector<automation::Variant>& values = newValues.at(bookmarkOf(target));
        for (std::size_t i = 0; i < names.size(); ++i) target.fields().item(names[i]).setValue(values[i]);
        target.update();
    });
    target.clearFilter();
}

void AppendAllRows(ado::Recordset& source, ado::Recordset& target) {
    if (RecordsetIsEmpty(source)) return;
    for (source.moveFirst(); !source.eof(); source.moveNext()) {
        target.addNew();
        for (ado::Field& field : source.fields()) {
            const automation::Variant value = field.value();
            // Nulls and fields that the target lacks are skipped, so the new row keeps what addNew
            // gave it there. Rows are not matched by key: a source row already in the target is
            // added again.
            if (!value.isNull() && target.fields().indexOf(field.name()) >= 0)
                target.fields().item(field.name()).setValue(value);
        }
        target.update();
    }
}

}  // namespace tarnwick
