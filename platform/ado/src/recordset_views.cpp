// Views of the rows: Clone, Filter, Sort, Find and GetString.
#include "ado/ado_error.h"
#include "ado/recordset.h"
#include "field_value.h"
#include "filter_expression.h"
#include "row_store.h"
#include "sort_order.h"

#include "automation/vb_text.h"

namespace ado {

using automation::Variant;

namespace {

// Looks for both ends of the text. Once a first non-blank is found, a last one must exist too, so
// the length below cannot underflow: "  Name = 1 " gives "Name = 1".
std::string trimWhitespace(const std::string& text) {
    const char* blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A Filter or Sort text parsed against the fields (none for a blank text). Every value is read
// first, so that a bad value in the file raises before the view changes.
template <typename Parsed>
std::shared_ptr<const Parsed> parseViewText(const std::string& text, RowStore& store) {
    std::string trimmed = trimWhitespace(text);
    if (trimmed.empty()) return nullptr;
    auto parsed = Parsed::parse(trimmed, store.fields);
    // Reads only values that wait in the store's file; rows that wait in packed sources keep
    // waiting.
    store.readAllValues();
    return parsed;
}

}  // namespace

// The clone shares the store itself, so both see the same rows, while the settings are copied one
// by one. The filter and sort are not handed over.
std::shared_ptr<Recordset> Recordset::clone() {
    requireOpen();
    requireScrollable("Clone");
    finishEdit();
    auto copy = create();
    copy->cursorLocation_ = cursorLocation_;
    copy->cursorType_ = cursorType_;
    copy->lockType_ = lockType_;
    copy->cacheSize_ = cacheSize_;
    copy->connection_ = connection_;
    copy->attach(store_);
    return copy;
}

// Gives the text just as it was set, blanks included, or the number adFilterNone when no filter is
// set.
Variant Recordset::filter() const {
    if (filterText_.empty()) return Variant(static_cast<std::int32_t>(adFilterNone));
    return Variant(filterText_);
}

void Recordset::setFilter(const std::string& criteria) {
    requireOpen();
    requireScrollable("Filter");
    finishEdit();
    // When parsing or reading raises, the assignment does not happen and the previous filter stays
    // in force.
    filter_ = parseViewText<FilterExpression>(criteria, *store_);
    // Blank criteria give no expression, so their text is dropped as well and filter() reports
    // adFilterNone.
    filterText_ = filter_ ? criteria : std::string();
    rebuildView();
    notify({RecordsetEventKind::RowsReset});
    moveTo(0);
}

void Recordset::clearFilter() { setFilter(""); }

void Recordset::setSort(const std::string& sortText) {
    requireOpen();
    requireScrollable("Sort");
    finishEdit();
    sortOrder_ = parseViewText<SortOrder>(sortText, *store_);
    sortText_ = sortOrder_ ? sortText : std::string();
    rebuildView();  // keeps the current row
    notify({RecordsetEventKind::RowsReset});
    // Bookmarks start at 1, so 0 means that there was no current row to keep; only then does
    // sorting go to the first row.
    if (currentBookmark_ == 0) moveTo(0);
}

void Recordset::find(const std::string& criteria, std::int64_t skipRows, SearchDirection direction,
                     const Variant& start) {
    requireOpen();
    finishEdit();
    auto expression = FilterExpression::parse(criteria, store_->fields);
    if (!expression->isSingleComparison())
        raiseRecordsetError(error::adErrInvalidArgument, "Find takes one comparison, without AND or OR.");
    // Rows may have joined or left the shared store through a clone, so the view is brought up to
    // date before positions in it are used.
    syncView();
    std::ptrdiff_t from = position_;
    if (!start.isEmpty()) {
        // A start that is not a number counts as not found. Positions from positionOfBookmark
        // begin at 1 and view_ at 0, hence the subtraction below.
        std::int64_t position =
            start.isNumberKind() ? positionOfBookmark(static_cast<std::size_t>(start.toInt64())) : 0;
        if (position == 0) raiseRecordsetError(error::adErrInvalidArgument, "The start bookmark is not in the view.");
        from = static_cast<std::ptrdiff_t>(position - 1);
    } else if (!currentRow()) {
        raiseRecordsetError(error::adErrNoCurrentRecord);
    }
    std::ptrdiff_t step = direction == adSearchBackward ? -1 : 1;
    std::ptrdiff_t size = static_cast<std::ptrdiff_t>(view_.size());
    // Skipped rows count in the direction of the search. From index 4, a skip of 1 begins at 5
    // forward and at 3 backward, while a skip of 0 tests row 4 itself. A beginning outside the
    // view ends the loop at once.
    for (std::ptrdiff_t i = from + step * static_cast<std::ptrdiff_t>(skipRows); i >= 0 && i < size; i += step) {
        if (expression->matches(view_[static_cast<std::size_t>(i)]->values())) {
            moveTo(i);
            return;
        }
    }
    // Without a match the position goes past the end that the search ran towards: after the last
    // row, or before the first.
    moveTo(step > 0 ? size : -1);
}

std::string Recordset::getString(StringFormat format, std::int64_t numRows, const std::string& columnDelimiter,
                                 const std::string& rowDelimiter, const std::string& nullExpr) {
    requireOpen();
    requireScrollable("GetString");
    if (format != adClipString)
        raiseRecordsetError(error::adErrFeatureNotAvailable, "GetString writes clip strings only.");
    finishEdit();
    if (!currentRow()) raiseRecordsetError(error::adErrNoCurrentRecord);
    std::string text;
    std::ptrdiff_t position = position_;
    std::ptrdiff_t size = static_cast<std::ptrdiff_t>(view_.size());
    // A negative numRows takes all rows from the current one to the end; 0 takes none and leaves
    // the position where it was.
    for (std::int64_t count = 0; position < size && (numRows < 0 || count < numRows); ++position, ++count) {
        const Row& row = *view_[static_cast<std::size_t>(position)];
        const std::vector<Variant>& values = row.values();
        for (std::size_t field = 0; field < values.size(); ++field) {
            // Column delimiters stand between values, but a row delimiter follows each row, the
            // last included. With ",", ";" and "-" for Null, the rows (a, Null) and (b, c) give
            // "a,-;b,c;".
            if (field) text += columnDelimiter;
            const Variant& value = values[field];
            text += value.isNull() ? nullExpr : displayText(value);
        }
        text += rowDelimiter;
    }
    // The position ends on the first row not written, so repeated calls with a numRows deliver the
    // rows in portions.
    moveTo(position);
    return text;
}

}  // namespace ado
