#pragma once
// Row sets of plain UPDATEs gathered into groups of a few thousand rows, each group staged set
// after set and applied by one joined UPDATE in one transaction: the statements that each set
// would run by itself (emptying the staging table, its statistics, the UPDATE, the commit)
// run once per group. A group the destination refuses is undone whole, and its sets go again
// one by one as each would alone, so that only the bad rows are refused. A row set counts as
// written, and is told to the log, the record files and the progress, once it is committed:
// a transfer that fails leaves the sets of its unwritten group neither written nor counted.

#include <cstdint>
#include <vector>

#include "column_buffer.h"
#include "rowset_writer.h"
#include "transfer_roads.h"

namespace vumo {

class SetUpdateGroups : public RowsetSink {
public:
    // buffers: one row set's buffers, copied for each row set of a group.
    SetUpdateGroups(const std::vector<ColumnBuffer>& buffers, RowsetWriter& writer, RowsetRecorder record);
    std::vector<ColumnBuffer>& nextBuffers() override { return sets_[gathered_.size()]; }
    void add(int32_t rows) override;
    void finish() override;

private:
    void writeGroup();

    RowsetWriter& writer_;
    RowsetRecorder record_;
    std::vector<std::vector<ColumnBuffer>> sets_;
    std::vector<PendingRowset> gathered_;
};

}  // namespace vumo
