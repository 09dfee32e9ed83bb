// Editing the current row: the edit buffer, AddNew, Update, CancelUpdate and Delete.
#include "ado/ado_error.h"
#include "ado/recordset.h"
#include "field_value.h"
#include "row_store.h"

#include <algorithm>

namespace ado {

using automation::Variant;

namespace {

// Edits are made on editBuffer_, a copy of one row's values, while the stored row stays as it was
// until update writes the buffer back. The first setCurrentValue fills the buffer through
// beginEdit; addNew stores a row of nulls and starts a buffer on it. editMode_ tells which kind of
// edit is under way and editBookmark_ which row it concerns, and the current values are read from
// the buffer meanwhile. cancelUpdate drops the buffer and takes an added row away again.
void requireWritable(LockType lockType) {
    if (lockType == adLockReadOnly) raiseRecordsetError(error::adErrFeatureNotAvailable, "The recordset is read-only.");
}

}  // namespace

RecordStatus Recordset::status() const {
    requireOpen();
    // Asked first, because requireCurrentRow raises an error on a deleted row.
    if (currentDeleted_) return adRecDeleted;
    return requireCurrentRow().status;
}

Variant Recordset::currentValue(std::size_t field) const {
    if (editMode_ != adEditNone) return editBuffer_.at(field);
    return requireCurrentRow().value(field);
}

const Variant& Recordset::currentValueRef(std::size_t field) const {
    if (editMode_ != adEditNone) return editBuffer_.at(field);
    return requireCurrentRow().values().at(field);
}

Variant Recordset::originalValue(std::size_t field) const {
    const Row& row = requireCurrentRow();
    if (row.status == adRecNew) return Variant::null();
    return row.originalValues().at(field);
}

void Recordset::beginEdit() {
    if (editMode_ != adEditNone) return;
    const Row& row = requireCurrentRow();
    editBuffer_ = row.values();
    editBookmark_ = row.bookmark;
    editMode_ = adEditInProgress;
}

void Recordset::setCurrentValue(std::size_t field, Variant value) {
    requireOpen();
    requireWritable(lockType_);
    // Converted before beginEdit, so that a failed conversion raises its error without opening an
    // edit.
    Variant converted = toFieldValue(store_->fields.at(field), std::move(value));
    beginEdit();
    editBuffer_[field] = std::move(converted);
    notifyAllViews({RecordsetEventKind::FieldChanged, currentBookmark_, static_cast<int>(field)});
}

// A piece of a long value added in the edit buffer; false, with nothing changed, while the row
// is not being edited or where the value is not a text or byte array of the field's kind.
bool Recordset::appendToEditedValue(std::size_t field, const Variant& piece) {
    if (editMode_ == adEditNone || !appendToFieldValue(store_->fields.at(field), editBuffer_.at(field), piece))
        return false;
    notifyAllViews({RecordsetEventKind::FieldChanged, currentBookmark_, static_cast<int>(field)});
    return true;
}

void Recordset::finishEdit() {
    if (editMode_ != adEditNone) update();
}

void Recordset::update() {
    requireOpen();
    if (editMode_ == adEditNone) return;
    // The edited row, also when a clone's change has moved it in this view meanwhile.
    Row* edited = store_->find(editBookmark_);
    // Another recordset on the store may have deleted the row. The edit is ended before the error
    // is raised; otherwise each later move would try to save it and fail again.
    if (!edited || edited->isDeleted()) {
        editMode_ = adEditNone;
        editBuffer_.clear();
        raiseRecordsetError(error::adErrNoCurrentRecord, "The edited row was deleted.");
    }
    Row& row = *edited;
    // The original is saved at the first change only: a value of 1 updated to 2 and then to 3
    // keeps 1. A new row keeps its status, and an edit that changed nothing leaves the row
    // unmodified.
    if (editMode_ == adEditInProgress && editBuffer_ != row.values() && row.status == adRecUnmodified) {
        row.original = std::make_unique<std::vector<Variant>>(row.values());
        row.status = adRecModified;
    }
    row.setValues(std::move(editBuffer_));
    editBuffer_.clear();
    editMode_ = adEditNone;
    bookmarkBeforeAdd_ = 0;
    notifyAllViews({RecordsetEventKind::FieldChanged, row.bookmark, -1});
}

void Recordset::addNew() {
    requireOpen();
    requireWritable(lockType_);
    finishEdit();
    syncView();
    Row* before = currentRow();
    Row& row = store_->add(std::vector<Variant>(store_->fields.size(), Variant::null()), adRecNew);
    // Put at the end whatever the filter and sort say, with the version matched below so that
    // syncView does not rebuild the view at once. In a view of three rows the new one gets
    // position 3.
    view_.push_back(&row);
    viewVersion_ = store_->version;
    position_ = static_cast<std::ptrdiff_t>(view_.size()) - 1;
    currentBookmark_ = row.bookmark;
    currentDeleted_ = false;
    bookmarkBeforeAdd_ = before ? before->bookmark : 0;
    editBookmark_ = row.bookmark;
    editBuffer_ = row.values();
    editMode_ = adEditAdd;
    resetChunks();
    notifyAllViews({RecordsetEventKind::RowAdded, row.bookmark});
    notify({RecordsetEventKind::CurrentRowChanged, row.bookmark});
}

void Recordset::cancelUpdate() {
    requireOpen();
    if (editMode_ == adEditNone) return;
    std::size_t bookmark = editBookmark_;
    EditMode mode = editMode_;
    // Ended before the rest, since moveTo calls finishEdit and would save the very edit being
    // cancelled.
    editMode_ = adEditNone;
    editBuffer_.clear();
    if (mode != adEditAdd) {
        notifyAllViews({RecordsetEventKind::FieldChanged, bookmark, -1});
        return;
    }
    // The added row goes away and the row that was current before AddNew is current again.
    syncView();
    Row* added = store_->find(bookmark);
    view_.erase(std::remove(view_.begin(), view_.end(), added), view_.end());
    store_->erase(added);
    viewVersion_ = store_->version;
    std::size_t back = std::exchange(bookmarkBeforeAdd_, 0);
    // Positions count from 1 and 0 means not found: a row found at 3 leads to moveTo(2), none to
    // the end of the view.
    std::int64_t position = back ? positionOfBookmark(back) : 0;
    notifyAllViews({RecordsetEventKind::RowDeleted, bookmark});
    moveTo(position ? static_cast<std::ptrdiff_t>(position - 1) : static_cast<std::ptrdiff_t>(view_.size()));
}

void Recordset::deleteRecord(AffectEnum affect) {
    requireOpen();
    requireWritable(lockType_);
    if (affect != adAffectCurrent)
        raiseRecordsetError(error::adErrFeatureNotAvailable, "Delete affects the current row only.");
    if (editMode_ == adEditAdd) {
        cancelUpdate();
        return;
    }
    editMode_ = adEditNone;
    editBuffer_.clear();
    Row& row = requireCurrentRow();
    std::size_t bookmark = row.bookmark;
    // position_ now indexes the row that followed; currentDeleted_ keeps that row from counting as
    // current until the next move.
    view_.erase(view_.begin() + position_);
    // A new row is not kept for reporting and goes at once; the others stay, marked, so that
    // pendingChanges can list them.
    if (row.status == adRecNew) {
        store_->erase(&row);
    } else {
        store_->markDeleted(row);
    }
    viewVersion_ = store_->version;
    currentDeleted_ = true;
    resetChunks();
    notifyAllViews({RecordsetEventKind::RowDeleted, bookmark});
}

}  // namespace ado
