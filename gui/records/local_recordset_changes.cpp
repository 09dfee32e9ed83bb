/*
 * Repeats the effect of SQL statements, or of the rows of another recordset, on a recordset held
 * locally. The statement functions cut out or parse the condition and values, collect the
 * bookmarks of the matching rows and then change those rows one at a time. The row functions do
 * the same with a filter built from the key values of each source row. Filters are set on the
 * recordset itself, so these functions move its current row and clear its filter as they go.
 */
#include "records/local_recordset_changes.h"

#include "common/recordset_utilities.h"
#include "common/shared_procedures.h"
#include "records/result_helpers.h"
#include "records/statement_read_back.h"

#include "ado/field.h"
#include "ado/recordset.h"
#include "automation/engine_error.h"
#include "automation/vb_text.h"
#include "zelk/text_values.h"

namespace tarnwick {
namespace {

// The bookmarks of the rows that the filter lets through, in view order; the filter is removed
// afterwards. Rows are changed by bookmark so that a change of a filtered column cannot move
// rows out of the walk.
std::vector<automation::Variant> filteredRows(ado::Recordset& recordset, const std::string& filter) {
    std::vector<automation::Variant> bookmarks;
    recordset.setFilter(filter);
    if (!RecordsetIsEmpty(recordset))
        for (recordset.moveFirst(); !recordset.eof(); recordset.moveNext()) bookmarks.push_back(recordset.bookmark());
    // Without the filter, callers can go to a bookmark whose row no longer meets the condition,
    // for instance after an earlier change.
    recordset.clearFilter();
    return bookmarks;
}

void rewind(ado::Recordset& recordset) {
    if (!RecordsetIsEmpty(recordset)) recordset.moveFirst();
}

// A statement's value for a field; an expression (an error value) raises type mismatch.
const automation::Variant& statementValue(const automation::Collection& values, const std::string& name) {
    const automation::Variant& value = values.item(name);
    if (value.type() == automation::VarType::Error)
        automation::raiseRuntimeError(automation::vb_error::kTypeMismatch,
                                      "The value of " + name + " is an expression, not a value.");
    return value;
}

// Fields the statement does not name are left alone, but a NULL value is written, unlike in
// SetFieldValues. The caller has to call update() afterwards.
void setValues(ado::Recordset& recordset, const automation::Collection& values) {
    for (ado::Field& field : recordset.fields()) {
        const std::string name = automation::Trim(field.name());
        if (values.contains(name)) field.setValue(statementValue(values, name));
    }
}

// Tells which types are written as quoted text in a filter: characters, dates and times. Other
// types are written bare.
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
        // The separator is a comma and a space, so the names must be joined in just that way to be
        // recognised.
        const std::vector<std::string> longFields = automation::Split(longFieldNames, ", ");
        std::vector<std::string> names;
        // Long fields are left out of the copy: fields ID, NAME and PHOTO with PHOTO long give the
        // list "ID,NAME".
        for (const ado::Field& field : recordset.fields())
            if (NotInCollection(longFields, field.name())) names.push_back(field.name());
        const std::string fieldList = JoinItems(names, ",");
        // With no current row to copy, the shadow gets a new record instead, so that there is a
        // row to put values in.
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

// On success the filter stays set and the caller must clear it; FilterIsValid only tests and
// clears it again.
bool TryFilter(ado::Recordset& recordset, const std::string& filter) {
    try {
        recordset.setFilter(filter);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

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

// Puts a statement's values into the current row without calling update(). False means there was
// no recordset or a value could not be set; fields set before the failure keep their new values.
bool SetFieldValues(const automation::Collection& values, ado::Recordset* recordset) {
    if (!recordset) return false;
    try {
        for (ado::Field& field : recordset->fields()) {
            const std::string name = automation::Trim(field.name());
            // NULL is skipped before the value is fetched; an expression raises an error in
            // statementValue, which ends the loop and returns false.
            if (values.contains(name) && !values.item(name).isNull()) field.setValue(statementValue(values, name));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// True means the statement's condition works as a filter on the shadow, and select is left as it
// was. False with a select text means the condition could not be used so, and the text reads the
// keys of the affected rows instead.
bool PrepareDeleteMirror(ado::Recordset* shadow, const std::string& statement, const std::string& table,
                         const std::vector<std::string>& keyFields, std::string& select) {
    if (!shadow) return false;
    try {
        // CutWhereClause changes the text it is given, so it works on a copy.
        std::string cut = statement;
        const std::string where = CutWhereClause(cut);
        if (FilterIsValid(where, shadow)) return true;
        // For keys ID and LINE, table ORDERS and the condition QTY>5 this gives "SELECT ID,LINE
        // FROM ORDERS WHERE QTY>5".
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
    // A condition the recordset cannot filter by ends the mirroring here, before a row is touched;
    // filteredRows would let the error through.
    if (!TryFilter(recordset, where)) return;
    for (const automation::Variant& bookmark : filteredRows(recordset, where)) {
        recordset.setBookmark(bookmark);
        recordset.deleteRecord();
    }
    recordset.clearFilter();
    // The last row visited has been deleted, so the recordset is put on its first remaining row,
    // if there is one.
    rewind(recordset);
}

void MirrorUpdate(ado::Recordset& recordset, const std::string& statement, ui::UserInterface& userInterface) {
    std::string where;
    automation::Collection values;
    ParseUpdateStatement(statement, where, values, nullptr, userInterface);
    if (!TryFilter(recordset, where)) return;
    // The bookmarks are complete before the first update, so a statement that changes its own
    // filter column still reaches the rows it matched.
    for (const automation::Variant& bookmark : filteredRows(recordset, where)) {
        recordset.setBookmark(bookmark);
        setValues(recordset, values);
        recordset.update();
    }
    recordset.clearFilter();
}

void MirrorInsert(ado::Recordset& recordset, const std::string& statement, ui::UserInterface& userInterface) {
    automation::Collection values;
    ParseInsertStatement(statement, values, nullptr, userInterface);
    recordset.addNew();
    setValues(recordset, values);
    recordset.update();
}

// Builds the condition that finds a row by its keys. With ID 7 and a NULL NAME it gives "ID=7 AND
// NAME IS NULL"; NULL needs its own form because it has no value to compare with.
std::string KeyFilterText(ado::Recordset& recordset, const std::vector<std::string>& keyFields) {
    std::vector<std::string> terms;
    for (const std::string& name : keyFields) {
        const ado::Field& field = recordset.fields().item(name);
        terms.push_back(field.value().isNull() ? field.name() + " IS NULL" : field.name() + "=" + QuotedFieldValue(field));
    }
    return JoinItems(terms, " AND ");
}

std::string QuotedFieldValue(const ado::Field& field) {
    // NULL becomes empty text here, so a caller for whom NULL matters must test for it first, as
    // KeyFilterText does.
    const std::string text = field.value().textOrEmpty();
    return quotedType(field.type()) ? zelk::TextLiteral(text) : text;
}

// Walks the source from start to end and deletes the target rows with the same keys. The two must
// be separate recordsets, since the target is filtered and repositioned while the source keeps its
// place in the walk.
void DeleteMatchingRows(ado::Recordset& source, ado::Recordset& target, const std::vector<std::string>& keyFields) {
    if (RecordsetIsEmpty(source)) return;
    for (source.moveFirst(); !source.eof(); source.moveNext())
        for (const automation::Variant& bookmark : filteredRows(target, KeyFilterText(source, keyFields))) {
            target.setBookmark(bookmark);
            target.deleteRecord();
        }
    target.clearFilter();
}

void UpdateMatchingRows(ado::Recordset& source, ado::Recordset& target, const std::vector<std::string>& keyFields,
                        const std::vector<std::string>& names) {
    if (RecordsetIsEmpty(source)) return;
    for (source.moveFirst(); !source.eof(); source.moveNext())
        for (const automation::Variant& bookmark : filteredRows(target, KeyFilterText(source, keyFields))) {
            target.setBookmark(bookmark);
            // The names must exist in both recordsets. NULLs are copied too, so a value emptied in
            // the source is emptied in the target.
            for (const std::string& name : names) target.fields().item(name).setValue(source.fields().item(name).value());
            target.update();
        }
    target.clearFilter();
}

void AppendAllRows(ado::Recordset& source, ado::Recordset& target) {
    if (RecordsetIsEmpty(source)) return;
    for (source.moveFirst(); !source.eof(); source.moveNext()) {
        target.addNew();
        for (ado::Field& field : source.fields()) {
            const automation::Variant value = field.value();
            // A NULL or a field unknown to the target is skipped, so the two recordsets need not
            // have the same fields; a skipped field keeps what addNew() gave it.
            if (!value.isNull() && target.fields().indexOf(field.name()) >= 0)
                target.fields().item(field.name()).setValue(value);
        }
        target.update();
    }
}

}  // namespace tarnwick
