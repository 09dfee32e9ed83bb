#pragma once
// Rows read one at a time into row sets for the bulk roads: each value of the source's
// current row is read by SQLGetData straight into its row of the set's buffers, long values
// whole. A long column's buffer is made for each row set at the width of its longest value,
// and a set ends early when its long values would take more room than a set may, so memory
// stays bounded however long the values are.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "column_buffer.h"
#include "column_description.h"
#include "data_type_info.h"
#include "transfer_roads.h"

namespace vumo {

class QueryObject;
class SqliteSource;

class GatheredRows {
public:
    // columns: the source result's; their buffer types are set as for a block fetch.
    GatheredRows(std::vector<ColumnDescription>& columns, const std::vector<DataTypeInfo>& driverTypes,
                 int32_t batchRows);

    // One row set's buffers before any row is gathered, long columns at a width that fills a
    // set's room: what a writer sizes its groups by.
    const std::vector<ColumnBuffer>& shape() const { return shape_; }

    // Reads the source's current row after the rows gathered so far.
    void addCurrentRow(QueryObject& source);
    void addCurrentRow(SqliteSource& source);
    // Forgets the row read last (one the transfer does not write).
    void dropLastRow();
    int32_t rows() const { return rows_; }
    // A row set is full: by its rows, or by its long values' room.
    bool full() const;
    // Moves the gathered rows into buffers (as shape() made them) and returns their count: all
    // of them, or all but the last when that one alone made the set overflow its room; those
    // left stay gathered.
    int32_t moveInto(std::vector<ColumnBuffer>& buffers);
    // Hands the sink every full row set; with all, every gathered row.
    void sendTo(RowsetSink& sink, bool all = false);

private:
    struct LongColumn {
        size_t column;
        bool binary;
        std::vector<std::optional<std::string>> values;
        size_t longest = 0;  // of the gathered rows
    };

    // Adds a row: whole(i, binary) gives long column i's value, store(i, buffer, row) puts
    // column i's value into the buffer's row.
    template <typename Whole, typename Store>
    void addRow(Whole&& whole, Store&& store);
    static size_t longestValue(const LongColumn& column, int32_t rows);
    // The room the long values of all gathered rows take in buffers of one set.
    size_t longRoom() const;
    // Puts the long column's first rows values into the buffer, made anew only where it is of
    // another kind or too small.
    void fillLongBuffer(ColumnBuffer& buffer, const LongColumn& column, int32_t rows) const;

    int32_t batchRows_;
    std::vector<ColumnBuffer> shape_;
    std::vector<ColumnBuffer> set_;
    std::vector<LongColumn> longColumns_;
    int32_t rows_ = 0;
};

}  // namespace vumo
