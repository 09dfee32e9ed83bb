/*
 * Collects source rows one by one and passes them on as row sets. addRow puts ordinary values
 * straight into set_ and keeps long values as strings in longColumns_, because their buffer width
 * is known only once the set is complete. moveInto then swaps the ordinary buffers with the
 * receiver's, builds the long ones, and carries a row that overflowed the room over to the next
 * set. Callers add a row, may drop it again, and then call sendTo, with all set after the last
 * row.
 */
#include "gathered_rows.h"

#include <algorithm>
#include <cstring>

#include "db_connection.h"
#include "odbc/long_value.h"
#include "odbc/sql_types.h"
#include "query_object.h"
#include "sqlite_source.h"

namespace vumo {
namespace {

// The bytes the long values of one row set take at most (at least one row goes).
constexpr size_t kSetRoom = 8u << 20;

// Long columns go in buffers of ordinary variable-length types: texts as varchar, binary
// values as varbinary, which every road carries.
constexpr int16_t kLongTextTag = 12;
constexpr int16_t kLongBinaryTag = -3;

}  // namespace

GatheredRows::GatheredRows(std::vector<ColumnDescription>& columns, const std::vector<DataTypeInfo>& driverTypes,
                           int32_t batchRows)
    : batchRows_(batchRows) {
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!odbc::isLongType(columns[i].sqlType)) continue;
        // Entries are made in ascending column order; the loops over all columns rely on it and
        // walk longColumns_ with a single cursor, nextLong.
        longColumns_.push_back({i, odbc::isBinaryType(columns[i].sqlType), {}, 0});
        longColumns_.back().values.resize(static_cast<size_t>(batchRows));
    }
    // The room is shared among rows and long columns: 100 rows and two long columns give 8388608 /
    // 100 / 2 = 41943 bytes each. batchRows must be above zero, and the width is at least 1.
    const auto nominalWidth = static_cast<int32_t>(
        std::max<size_t>(1, kSetRoom / static_cast<size_t>(batchRows) / std::max<size_t>(longColumns_.size(), 1)));
    size_t nextLong = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (nextLong < longColumns_.size() && longColumns_[nextLong].column == i) {
            const int16_t tag = longColumns_[nextLong++].binary ? kLongBinaryTag : kLongTextTag;
            shape_.emplace_back(batchRows, nominalWidth, tag);
            // A placeholder of one row and width 1, which keeps set_ indexed like the source's
            // columns; long values are not written to it.
            set_.emplace_back(1, 1, tag);
            continue;
        }
        std::vector<ColumnDescription> one{columns[i]};
        ColumnBuffer buffer = std::move(makeColumnBuffers(batchRows, one, driverTypes).front());
        // makeColumnBuffers works on a copy of the one description, so the type it settles on is
        // carried back to the caller's.
        columns[i].sqlType = one.front().sqlType;
        shape_.push_back(buffer);
        set_.push_back(std::move(buffer));
    }
}

template <typename Whole, typename Store>
void GatheredRows::addRow(Whole&& whole, Store&& store) {
    const auto row = rows_;
    size_t nextLong = 0;
    for (size_t i = 0; i < set_.size(); ++i) {
        if (nextLong < longColumns_.size() && longColumns_[nextLong].column == i) {
            LongColumn& column = longColumns_[nextLong++];
            std::optional<std::string>& value = column.values[static_cast<size_t>(row)];
            value = whole(i, column.binary);
            if (value) column.longest = std::max(column.longest, value->size());
            continue;
        }
        store(i, set_[i], row);
    }
    // The row counts once all its columns are in. If a read throws before this, rows_ still points
    // at the same row and the next one overwrites it.
    ++rows_;
}

void GatheredRows::addCurrentRow(QueryObject& source) {
    addRow(
        [&](size_t i, bool binary) {
            // ODBC numbers columns from 1. addRow asks for them in ascending order, which
            // SQLGetData requires of callers unless a driver allows more.
            const auto number = static_cast<SQLUSMALLINT>(i + 1);
            return source.guarded(
                [&] { return odbc::readWhole(source.handle(), number, binary ? SQL_C_BINARY : SQL_C_CHAR); });
        },
        [&](size_t i, ColumnBuffer& buffer, int32_t row) {
            const SQLRETURN rc =
                SQLGetData(source.handle(), static_cast<SQLUSMALLINT>(i + 1), buffer.cType(), buffer.element(row),
                           buffer.isText() ? buffer.bufferLength() : 0, &buffer.indicator(row));
            // A text longer than its buffer comes cut short with information: the row then
            // shows as cut, as a fetched one does.
            if (rc != SQL_SUCCESS_WITH_INFO) source.check(rc, "SQLGetData");
        });
}

void GatheredRows::addCurrentRow(SqliteSource& source) {
    addRow([&](size_t i, bool binary) { return source.whole(i, binary); },
           [&](size_t i, ColumnBuffer& buffer, int32_t row) { source.store(i, buffer, row); });
}

void GatheredRows::dropLastRow() {
    if (rows_ == 0) return;
    --rows_;
    for (LongColumn& column : longColumns_) {
        column.values[static_cast<size_t>(rows_)].reset();
        // The dropped row may have held the longest value, so the maximum is taken anew over the
        // rows that stay.
        column.longest = longestValue(column, rows_);
    }
}

size_t GatheredRows::longestValue(const LongColumn& column, int32_t rows) {
    size_t longest = 0;
    for (int32_t row = 0; row < rows; ++row) {
        const std::optional<std::string>& value = column.values[static_cast<size_t>(row)];
        if (value) longest = std::max(longest, value->size());
    }
    return longest;
}

size_t GatheredRows::longRoom() const {
    size_t width = 0;
    // The longest value sets the width for every row, so one long value raises the room of the
    // whole set; the extra byte is for a text's terminator.
    for (const LongColumn& column : longColumns_) width += column.longest + 1;
    return width * static_cast<size_t>(rows_);
}

bool GatheredRows::full() const { return rows_ >= batchRows_ || (!longColumns_.empty() && longRoom() > kSetRoom); }

void GatheredRows::fillLongBuffer(ColumnBuffer& buffer, const LongColumn& column, int32_t rows) const {
    const size_t longest = longestValue(column, rows);
    // A text gets one byte more than its longest value. Binary values need no terminator, but a
    // column of NULLs or empty values still gets width 1.
    const auto width = static_cast<int32_t>(column.binary ? std::max<size_t>(longest, 1) : longest + 1);
    const int16_t tag = column.binary ? kLongBinaryTag : kLongTextTag;
    // A buffer that holds the values already is filled again: a new one for each row set would
    // be allocated, cleared and faulted in anew.
    if (buffer.typeTag() != tag || buffer.rows() < rows || buffer.width() < width)
        buffer = ColumnBuffer(rows, width, tag);
    for (int32_t row = 0; row < rows; ++row) {
        const std::optional<std::string>& value = column.values[static_cast<size_t>(row)];
        if (!value) {
            buffer.indicator(row) = SQL_NULL_DATA;
            continue;
        }
        // No terminator is copied; the indicator tells the reader where the value ends.
        std::memcpy(buffer.element(row), value->data(), value->size());
        buffer.indicator(row) = static_cast<SQLLEN>(value->size());
    }
}

int32_t GatheredRows::moveInto(std::vector<ColumnBuffer>& buffers) {
    // Two rows of 1 MB and a third of 5 MB would take 3 times 5 MB, over the 8 MB room, so two
    // rows go and the third stays. A single row goes whatever its size.
    const int32_t moved = rows_ > 1 && longRoom() > kSetRoom ? rows_ - 1 : rows_;
    size_t nextLong = 0;
    for (size_t i = 0; i < set_.size(); ++i) {
        if (nextLong < longColumns_.size() && longColumns_[nextLong].column == i) {
            fillLongBuffer(buffers[i], longColumns_[nextLong++], moved);
            continue;
        }
        // After the swap set_ holds the receiver's former buffers, so both must have the same
        // shape. The row left over now lies in buffers and is copied back from there.
        std::swap(buffers[i], set_[i]);
        if (moved == rows_) continue;
        // The row left over becomes the first of the next set.
        std::memcpy(set_[i].element(0), buffers[i].element(moved), set_[i].elementSize());
        set_[i].indicator(0) = buffers[i].indicator(moved);
    }
    for (LongColumn& column : longColumns_) {
        // Shifts the values left over to the front; with none left the range is empty. The loop
        // after it then clears the slots behind them, so no value of a sent row remains.
        std::move(column.values.begin() + moved, column.values.begin() + rows_, column.values.begin());
        for (int32_t row = rows_ - moved; row < rows_; ++row) column.values[static_cast<size_t>(row)].reset();
        column.longest = longestValue(column, rows_ - moved);
    }
    rows_ -= moved;
    return moved;
}

// Each pass moves at least one row, so the loop ends. With all set, a row held back by one pass
// goes out in the next.
void GatheredRows::sendTo(RowsetSink& sink, bool all) {
    while (full() || (all && rows_ > 0)) sink.add(moveInto(sink.nextBuffers()));
}

}  // namespace vumo
