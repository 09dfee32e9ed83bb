// Moving through the recordset's view: BOF and EOF, positions and bookmarks.
#include "ado/ado_error.h"
#include "ado/recordset.h"
#include "row_store.h"

namespace ado {

using automation::Variant;

// Moves the recordset through view_ by position_, a zero-based index where -1 is before the first
// row and the view's size is past the last; positions given to callers count from 1. The moves all
// end in moveTo, which saves a pending edit, brings the view up to date, limits the position and
// notifies. A forward-only recordset holds one row at a time, so it reads on through
// readForwardRow and refuses to go back. A deleted current row is neither BOF nor EOF.
bool Recordset::bof() const {
    requireOpen();
    if (forwardMoved_) return false;  // the rows before are gone, not absent
    syncView();
    return !currentDeleted_ && (position_ < 0 || view_.empty());
}

bool Recordset::eof() const {
    requireOpen();
    syncView();
    return !currentDeleted_ && (position_ >= static_cast<std::ptrdiff_t>(view_.size()) || view_.empty());
}

void Recordset::moveTo(std::ptrdiff_t position) {
    finishEdit();
    syncView();
    std::ptrdiff_t size = static_cast<std::ptrdiff_t>(view_.size());
    // With three rows, 7 becomes 3, which is EOF, and -2 becomes -1, which is BOF; an empty view
    // gives -1.
    position_ = position < 0 ? -1 : std::min(position, size);
    if (size == 0) position_ = -1;
    currentDeleted_ = false;
    bool onRow = position_ >= 0 && position_ < size;
    currentBookmark_ = onRow ? view_[static_cast<std::size_t>(position_)]->bookmark : 0;
    resetChunks();
    notify({RecordsetEventKind::CurrentRowChanged, currentBookmark_});
}

void Recordset::moveFirst() {
    requireOpen();
    // Before its first move a forward-only recordset stands on its first row already.
    if (forwardMoved_) requireScrollable("MoveFirst");
    finishEdit();
    syncView();
    if (view_.empty()) raiseRecordsetError(error::adErrNoCurrentRecord);
    moveTo(0);
}

void Recordset::moveLast() {
    requireOpen();
    requireScrollable("MoveLast");
    finishEdit();
    syncView();
    if (view_.empty()) raiseRecordsetError(error::adErrNoCurrentRecord);
    moveTo(static_cast<std::ptrdiff_t>(view_.size()) - 1);
}

void Recordset::moveNext() { move(1); }

void Recordset::movePrevious() { move(-1); }

void Recordset::move(std::int64_t rows) {
    requireOpen();
    finishEdit();
    if ((rows > 0 && eof()) || (rows < 0 && bof())) raiseRecordsetError(error::adErrNoCurrentRecord);
    if (forward_) {
        if (rows < 0) requireScrollable("Moving back");
        // Reading past the last row empties the store, and eof then ends the loop: with two rows
        // after the current one, move(5) reads three times.
        for (std::int64_t i = 0; i < rows && !eof(); ++i) {
            readForwardRow();
            forwardMoved_ = true;
        }
        // The held row is the only one, so its position stays 0; with an emptied store moveTo sets
        // -1 and eof holds.
        moveTo(0);
        return;
    }
    // A deleted current row has already left the view: the row after it stands at its place.
    std::ptrdiff_t from = position_;
    // After deleting B from A, B, C, position_ 1 is C. Stepping back to 0 first makes a move by 1
    // land on C instead of skipping it; a move by -1 reaches A without this.
    if (currentDeleted_ && rows > 0) --from;
    moveTo(from + static_cast<std::ptrdiff_t>(rows));
}

std::int64_t Recordset::recordCount() const {
    requireOpen();
    if (forward_) return -1;  // unknown until the last row is read
    syncView();
    return static_cast<std::int64_t>(view_.size());
}

std::int64_t Recordset::absolutePosition() const {
    requireOpen();
    if (currentDeleted_ || forward_) return adPosUnknown;
    // BOF is asked first, so an empty view answers adPosBOF.
    if (bof()) return adPosBOF;
    if (eof()) return adPosEOF;
    return position_ + 1;
}

void Recordset::setAbsolutePosition(std::int64_t position) {
    requireOpen();
    requireScrollable("AbsolutePosition");
    syncView();
    if (position < 1 || position > static_cast<std::int64_t>(view_.size()))
        raiseRecordsetError(error::adErrInvalidArgument, "AbsolutePosition " + std::to_string(position));
    moveTo(static_cast<std::ptrdiff_t>(position - 1));
}

Variant Recordset::bookmark() const { return Variant(static_cast<double>(requireCurrentRow().bookmark)); }

void Recordset::setBookmark(const Variant& bookmark) {
    requireOpen();
    requireScrollable("Bookmark");
    // Anything but a number counts as not found.
    std::int64_t position =
        bookmark.isNumberKind() ? positionOfBookmark(static_cast<std::size_t>(bookmark.toInt64())) : 0;
    if (position == 0) raiseRecordsetError(error::adErrInvalidArgument, "The bookmark is not in the recordset's view.");
    moveTo(static_cast<std::ptrdiff_t>(position - 1));
}

// The result counts from 1, which leaves 0 free for a bookmark that the filter hides or that does
// not exist.
std::int64_t Recordset::positionOfBookmark(std::size_t bookmark) const {
    requireOpen();
    syncView();
    for (std::size_t i = 0; i < view_.size(); ++i)
        if (view_[i]->bookmark == bookmark) return static_cast<std::int64_t>(i + 1);
    return 0;
}

const Variant& Recordset::valueAt(std::int64_t position, std::size_t field) const {
    const Row& row = rowAt(position);
    // The row being edited shows its buffered values; the reference then points into the buffer
    // and must not be kept past update or cancelUpdate, which clear it.
    if (editMode_ != adEditNone && row.bookmark == editBookmark_) return editBuffer_.at(field);
    return row.values().at(field);
}

Variant Recordset::valueCopyAt(std::int64_t position, std::size_t field) const {
    const Row& row = rowAt(position);
    if (editMode_ != adEditNone && row.bookmark == editBookmark_) return editBuffer_.at(field);
    return row.value(field);
}

const Row& Recordset::rowAt(std::int64_t position) const {
    requireOpen();
    syncView();
    if (position < 1 || position > static_cast<std::int64_t>(view_.size()))
        raiseRecordsetError(error::adErrInvalidArgument, "Row " + std::to_string(position));
    return *view_[static_cast<std::size_t>(position - 1)];
}

}  // namespace ado
