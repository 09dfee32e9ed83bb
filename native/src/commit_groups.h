#pragma once
// Row sets written as they come and committed by groups of some thousand rows (into SQLite,
// where each commit is a write to disk). A row set counts as written, and is told to the log,
// the record files and the progress, only once its group is committed: a transfer that fails
// leaves uncommitted rows neither counted nor listed.

#include <sql.h>

#include <cstdint>
#include <string>
#include <vector>

#include "column_buffer.h"
#include "transfer_roads.h"

namespace vumo {

class RowsetWriter;
class TransferCommits;

class CommitGroups : public RowsetSink {
public:
    // buffers: one row set's buffers, copied for each row set of a group.
    CommitGroups(const std::vector<ColumnBuffer>& buffers, RowsetWriter& writer, TransferCommits& commits,
                 RowsetRecorder record);

    std::vector<ColumnBuffer>& nextBuffers() override { return sets_[written_.size()]; }
    void add(int32_t rows) override;
    void finish() override;

private:
    struct Written {
        int32_t rows;
        int64_t affected;
        std::vector<SQLUSMALLINT> statuses;
        std::vector<std::string> reasons;
    };

    void commit();

    RowsetWriter& writer_;
    TransferCommits& commits_;
    RowsetRecorder record_;
    std::vector<std::vector<ColumnBuffer>> sets_;
    std::vector<Written> written_;
};

}  // namespace vumo
