#pragma once
// The COPY road of the array path. Row sets are gathered into groups of some thousand rows,
// and each group goes as one COPY on the second session, committed on its own. While the
// server writes one group, the next is read from the source. A group that COPY refuses goes
// again row set by row set through the rowset writer (parameter arrays, then row by row),
// which finds and logs its bad rows; a refusal for no reason of the rows' own closes the road
// for the rest of the transfer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "column_buffer.h"
#include "copy_session.h"
#include "transfer_roads.h"

namespace vumo {

class RowsetWriter;

class CopyRoad : public RowsetSink {
public:
    // buffers: one row set's buffers, copied for the row sets that are gathered or in flight.
    CopyRoad(std::unique_ptr<CopySession> session, const std::vector<ColumnBuffer>& buffers, RowsetWriter& writer,
             RowsetRecorder record);
    ~CopyRoad() override;

    std::vector<ColumnBuffer>& nextBuffers() override;
    void add(int32_t rows) override;
    void finish() override;

private:
    struct Rowset {
        size_t set;
        int32_t rows;
    };

    void send();
    void settle();
    // The COPY that carried the row set wrote it: counted, listed and reported as written.
    void acceptWritten(const Rowset& rowset);
    void writeByStatement(std::vector<ColumnBuffer>& buffers, int32_t rows);
    void close();

    std::unique_ptr<CopySession> session_;
    RowsetWriter& writer_;
    RowsetRecorder record_;
    size_t groupSets_;
    // Two halves of groupSets_ buffers each: one gathers, the other is in flight.
    std::vector<std::vector<ColumnBuffer>> sets_;
    size_t gathering_ = 0;
    std::vector<Rowset> gathered_;
    std::vector<Rowset> inFlight_;
    std::string lines_;
    CopySession::Format format_ = CopySession::Format::Text;
};

}  // namespace vumo
