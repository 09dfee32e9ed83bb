#pragma once
// The COPY road of the array path. Row sets are gathered into groups by the bytes of their buffers,
// and each group goes as one COPY on the second session. Groups are committed in transactions: a
// transaction ends with the group that brings it to the commit count of rows
// (RoadSettings::rowsPerGroup) or to its bytes, so groups that end short of both (at a change of
// form, or where a COPY may carry fewer bytes than a transaction) share one. Each row set is
// encoded as it is read and handed to the session's sender thread, so that the server takes in one
// row set while the next is read: the two sides overlap. The row sets of a transaction are kept
// until the server has committed it; only then are they counted, logged and listed as written. A
// transaction that is not committed goes again row set by row set through the rowset writer
// (parameter arrays, then row by row), which finds and logs the bad rows of a group COPY refused
// and writes the others that the refusal rolled back with it. The transaction sent meanwhile is
// rolled back and goes by statement after it (a row of the one written again could otherwise wait
// on a key the other holds uncommitted); the next rows go by COPY again. A refusal for no reason of
// the rows' own closes the road for the rest of the transfer. Rows go in COPY's binary form where the road
// takes it; a row set that form cannot carry as its text would goes in the text form, in a COPY of
// its own. A transfer that ends early (a failure, Cancel) leaves nothing of the transaction it was
// sending: it is given up. A transaction whose session is lost after its COMMIT was sent, before
// the server answered, ends the transfer: whether the server committed the rows of its COPYs is
// unknown, and the destination's connection says so.

#include <cstdint>
#include <deque>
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
    // buffers: one row set's buffers, whose shape (rows, width, type) the buffers of the row
    // sets gathered or in flight are made in.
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
    // Row sets sent in one COPY, and its outcome to come.
    struct Group {
        std::vector<Rowset> rowsets;
        std::future<CopyOutcome> outcome;
    };
    // Groups of one transaction, and its outcome to come once its commit is asked.
    struct Transaction {
        std::vector<Group> groups;
        int64_t rows = 0;
        size_t bytes = 0;
        std::future<CopyOutcome> outcome;
    };

    // Ends the COPY of the gathered row sets: the group joins the open transaction.
    void endGroup();
    // Ends the group, settles the transaction before (the next row sets are read meanwhile),
    // then asks the commit of the open one.
    void commitTransaction();
    // Waits for the transaction's outcome: its row sets are counted as written, or go again
    // by statement (and then those of the open transaction too, after them).
    void settle(Transaction& transaction);
    // Has the session roll back the open transaction, whose COPYs were sent but not committed:
    // its row sets, to go by statement.
    Transaction rollBackOpen();
    // The session went after the transaction's COMMIT was sent: the server may have committed
    // it or not, and its rows written again could be stored twice. The transfer ends with the
    // session's message; the destination tells that its last commit's outcome is unknown.
    [[noreturn]] void endInDoubt(const CopyOutcome& outcome);
    // The COPY that carried the row set wrote it, committed: counted, listed and reported.
    void acceptWritten(const Rowset& rowset);
    void writeByStatement(const Rowset& rowset);
    // Appends the row set in the road's form, or in the text form where a value has no binary
    // form the text's equal (a fraction of a second finer than a microsecond, a number in
    // another form than plain digits); none when neither carries it.
    std::optional<CopySession::Format> encode(std::string& out, const std::vector<ColumnBuffer>& set,
                                              int32_t rows) const;
    // A row set's buffers for the next rows, and back once its rows are recorded.
    size_t takeSet();
    void releaseSet(size_t set);
    std::vector<ColumnBuffer> freshSet() const;
    void close();

    std::unique_ptr<CopySession> session_;
    RowsetWriter& writer_;
    RowsetRecorder record_;
    // Each buffer's rows, width and type, to make a row set's buffers as the caller's are.
    struct BufferShape {
        int32_t rows;
        int32_t width;
        int16_t typeTag;
    };
    std::vector<BufferShape> shape_;
    size_t groupBytes_;
    size_t transactionBytes_;
    int64_t commitRows_;
    // The buffers of every row set in hand: gathered, kept until committed, or free. A deque,
    // so that the buffers handed out stay where they are as more are made.
    std::deque<std::vector<ColumnBuffer>> sets_;
    std::vector<size_t> freeSets_;
    std::optional<size_t> next_;  // handed out by nextBuffers()
    // Sent into the COPY still open.
    Group gathering_;
    size_t gatheringBytes_ = 0;
    // The groups since the last commit asked, the gathering one's rows and bytes included.
    Transaction open_;
    Transaction committing_;
    CopySession::Format format_ = CopySession::Format::Text;
    // The form of the COPY the gathered row sets went into.
    CopySession::Format groupFormat_ = CopySession::Format::Text;
};

}  // namespace vumo
