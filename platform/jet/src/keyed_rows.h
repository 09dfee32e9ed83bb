#pragma once
// Rows of a remote table read whole and found by the values of integer columns. A join that
// probes a remote table once for each row of its other side pays the server a round trip per
// row; once the probes are many, one read of the table costs less than the round trips still
// to come, and the remaining probes are answered from here.

#include <sqlite3.h>

#include <cstddef>
#include <span>
#include <unordered_map>
#include <vector>

#include "memory_table.h"

namespace jet {

using IntegerKey = std::vector<sqlite3_int64>;

class KeyedRows {
public:
    // keyColumns: the indexes, within a row, of the columns that probes compare.
    explicit KeyedRows(std::vector<int> keyColumns);

    // A row with a NULL or non-integer key value is kept out: no probe equals it.
    void add(std::vector<CellValue> row);
    // The rows whose key columns equal key, value for value, in the order they were added.
    std::span<const std::size_t> rowsWith(const IntegerKey& key) const;
    const std::vector<CellValue>& row(std::size_t index) const { return rows_[index]; }

    const std::vector<int>& keyColumns() const { return keyColumns_; }
    std::size_t size() const { return rows_.size(); }
    // About the memory the rows take.
    std::size_t bytes() const { return bytes_; }

private:
    struct KeyHash {
        std::size_t operator()(const IntegerKey& key) const noexcept;
    };

    std::vector<int> keyColumns_;
    std::vector<std::vector<CellValue>> rows_;
    std::unordered_map<IntegerKey, std::vector<std::size_t>, KeyHash> index_;
    std::size_t bytes_ = 0;
};

}  // namespace jet
