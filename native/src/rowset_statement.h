#pragma once
// One statement that writes a whole row set at once (a multi-row INSERT, or a staged set of
// updates applied by one joined UPDATE), tried before parameter arrays and single rows.

#include <cstdint>
#include <vector>

#include "column_buffer.h"
#include "transfer_roads.h"

namespace vumo {

class QueryObject;

class RowsetStatement {
public:
    virtual ~RowsetStatement() = default;
    // Writes the first rows rows of the buffers, adding the rows the destination reports to
    // affected. False when the destination refuses: its message is then the error text of
    // lastStatement().
    virtual bool write(std::vector<ColumnBuffer>& buffers, int32_t rows, int64_t& affected) = 0;
    // The statement of the last write, for its diagnostics; none when it could not be made, or
    // the statement wrote on another session than the destination's.
    virtual QueryObject* lastStatement() const = 0;
    // Without a last statement: whether the last write was refused for a reason of its rows' own
    // (a data or constraint error), so that the next row sets may try the statement again.
    virtual bool refusedForRowsOwnReason() const { return false; }
    // The road the written rows are counted under.
    virtual int64_t& roadCount(RoadUse& use) const = 0;

    // Several row sets written as one, where the statement can (a set update: the sets staged
    // one after another, then applied by one UPDATE): beginSets(), addSet() for each, then
    // applySets(). Each false when the destination refuses, as write().
    virtual bool takesSetsTogether() const { return false; }
    virtual bool beginSets() { return false; }
    virtual bool addSet(std::vector<ColumnBuffer>& /*buffers*/, int32_t /*rows*/) { return false; }
    virtual bool applySets(int64_t& /*affected*/) { return false; }
};

}  // namespace vumo
