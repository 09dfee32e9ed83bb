#pragma once
// The COPY road of the array path. Row sets are gathered into groups of some thousand rows,
// and each group goes as one COPY on the second session, committed on its own. Each row set
// is encoded as it is read and handed to the session's sender thread, so that the server
// takes in one row set while the next is read: the two sides overlap. A group that COPY
// refuses goes again row set by row set through the rowset writer (parameter arrays, then row
// by row), which finds and logs its bad rows; a refusal for no reason of the rows' own closes
// the road for the rest of the transfer. Rows go in COPY's binary form where the road takes
// it; a row set that form cannot carry as its text would goes in the text form, in a COPY of
// its own. A transfer that ends early (a failure, Cancel) leaves
// nothing of the group it was sending: that COPY is given up. A COPY whose session is lost
// after its end was sent, before the server answered, ends the transfer: whether the server
// committed it is unknown, and the destination's connection says so.

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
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
    // Row sets whose COPY has ended, and its outcome to come.
    struct Group {
        std::vector<Rowset> rowsets;
        std::future<CopyOutcome> outcome;
    };

    // Settles the group before the gathered row sets (the next row sets are read into its
    // buffers), then ends the COPY of the gathered ones.
    void endGroup();
    // Waits for the group's outcome: its row sets are counted as written, or go again by
    // statement.
    void settle(Group& group);
    // The session went after the group's end was sent: the server may have committed the group
    // or not, and its rows written again could be stored twice. The transfer ends with the
    // session's message; the destination tells that its last commit's outcome is unknown.
    [[noreturn]] void endInDoubt(Group& group, const CopyOutcome& outcome);
    // The COPY that carried the row set wrote it: counted, listed and reported as written.
    void acceptWritten(const Rowset& rowset);
    void writeByStatement(std::vector<ColumnBuffer>& buffers, int32_t rows);
    // Appends the row set in the road's form, or in the text form where a value has no binary
    // form the text's equal (a fraction of a second finer than a microsecond, a number in
    // another form than plain digits); none when neither carries it.
    std::optional<CopySession::Format> encode(std::string& out, const std::vector<ColumnBuffer>& set,
                                              int32_t rows) const;
    void close();

    std::unique_ptr<CopySession> session_;
    RowsetWriter& writer_;
    RowsetRecorder record_;
    size_t groupSets_;
    // Two halves of groupSets_ buffers each: one gathers, the other is in flight.
    std::vector<std::vector<ColumnBuffer>> sets_;
    size_t gathering_ = 0;
    // Sent into the COPY still open.
    std::vector<Rowset> gathered_;
    Group inFlight_;
    CopySession::Format format_ = CopySession::Format::Text;
    // The form of the COPY the gathered row sets went into.
    CopySession::Format groupFormat_ = CopySession::Format::Text;
};

}  // namespace vumo
