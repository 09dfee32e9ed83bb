#pragma once
// A forward-only cursor read ahead on a thread of its own: while the reader works on the rows
// it was given, the rows after them are fetched (and their values made) a block at a time, a
// few blocks ahead at most, so that the server's and the driver's work on the next rows
// overlaps the reader's work instead of following it. The cursor it wraps is used by that
// thread alone from the start on, so its connection must serve no other statement meanwhile.
// A failure of the wrapped cursor is raised where the reader reaches it, after the rows
// read before it: the reading thread keeps it (it moves the wrapped cursor by moveNextAhead)
// and the reader's thread tells it (raiseReachedFailure), into the connection's Errors for a
// connection's cursor, so that only the reader's thread ever writes them.
// The blocks go round: one the reader has left is filled again by the reading thread, its
// values put where the ones before them were, so that neither thread frees or allocates
// anything for a row once the first blocks are made.

#include "ado/forward_cursor.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ado {

class ReadAheadCursor final : public ForwardCursor {
public:
    static constexpr std::size_t kBlockRows = 1000;
    static constexpr std::size_t kBlocksAhead = 2;

    explicit ReadAheadCursor(std::unique_ptr<ForwardCursor> cursor, std::size_t blockRows = kBlockRows,
                             std::size_t blocksAhead = kBlocksAhead);
    // Stops the reading thread (after the block it is fetching) and closes the wrapped cursor.
    ~ReadAheadCursor() override;
    ReadAheadCursor(const ReadAheadCursor&) = delete;
    ReadAheadCursor& operator=(const ReadAheadCursor&) = delete;

    const std::vector<FieldInfo>& fields() const override { return fields_; }
    bool moveNext() override;
    // The row's values trade places with what row held, which the reading thread fills again.
    bool moveNextInto(std::vector<automation::Variant>& row) override;
    const std::vector<automation::Variant>& values() const override { return current_.rows[position_]; }

private:
    struct Block {
        // The first `filled` are this block's rows; any after them are places kept from before.
        std::vector<std::vector<automation::Variant>> rows;
        std::size_t filled = 0;
        bool last = false;         // no row follows this block's
        std::exception_ptr error;  // raised after this block's rows
    };

    void readBlocks();
    void fill(Block& block);
    Block spareBlock();
    bool deliver(Block block);
    void takeNextBlock();

    std::unique_ptr<ForwardCursor> cursor_;
    std::vector<FieldInfo> fields_;
    const std::size_t blockRows_;
    const std::size_t blocksAhead_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> ready_;   // guarded by mutex_
    std::vector<Block> spare_;  // blocks the reader has left, guarded by mutex_
    bool stopping_ = false;     // guarded by mutex_

    Block current_;  // the reader's block
    std::size_t position_ = 0;
    bool started_ = false;
    std::thread reading_;  // last: it starts once everything above is made
};

}  // namespace ado
