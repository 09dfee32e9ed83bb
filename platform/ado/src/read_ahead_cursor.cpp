#include "ado/read_ahead_cursor.h"

#include "ado/cancellation.h"

#include <algorithm>
#include <utility>

namespace ado {

ReadAheadCursor::ReadAheadCursor(std::unique_ptr<ForwardCursor> cursor, std::size_t blockRows, std::size_t blocksAhead)
    : cursor_(std::move(cursor)),
      fields_(cursor_->fields()),
      blockRows_(std::max<std::size_t>(blockRows, 1)),
      blocksAhead_(std::max<std::size_t>(blocksAhead, 1)),
      // the rows are read on the reader's behalf: its Cancel stops the fetch that runs
      reading_([this, cancellation = currentCancellation()] {
          CancellationScope scope(cancellation);
          readBlocks();
      }) {}

ReadAheadCursor::~ReadAheadCursor() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    reading_.join();
}

// The reading thread: blocks of rows until the last one, a failure or the reader's end.
void ReadAheadCursor::readBlocks() {
    for (;;) {
        Block block = spareBlock();
        fill(block);
        const bool last = block.last;
        if (!deliver(std::move(block)) || last) return;
    }
}

void ReadAheadCursor::fill(Block& block) {
    block.filled = 0;
    block.last = false;
    block.error = nullptr;
    try {
        for (; block.filled < blockRows_; ++block.filled) {
            if (block.rows.size() == block.filled) block.rows.emplace_back();
            if (!cursor_->moveNextAhead(block.rows[block.filled])) {
                block.last = true;
                return;
            }
        }
    } catch (...) {  // any failure is kept, to be raised again where it is awaited
        block.error = std::current_exception();
        block.last = true;
    }
}

ReadAheadCursor::Block ReadAheadCursor::spareBlock() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) {
        Block block;
        block.rows.reserve(blockRows_);
        return block;
    }
    Block block = std::move(spare_.back());
    spare_.pop_back();
    return block;
}

// Waits for room among the blocks ahead; false when the reader has gone.
bool ReadAheadCursor::deliver(Block block) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || ready_.size() < blocksAhead_; });
    if (stopping_) return false;
    ready_.push_back(std::move(block));
    lock.unlock();
    changed_.notify_all();
    return true;
}

// The block the reader leaves goes to the reading thread to be filled again.
void ReadAheadCursor::takeNextBlock() {
    std::unique_lock lock(mutex_);
    if (started_) spare_.push_back(std::move(current_));
    changed_.wait(lock, [this] { return !ready_.empty(); });
    current_ = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    changed_.notify_all();
    position_ = 0;
}

bool ReadAheadCursor::moveNext() {
    if (started_ && position_ + 1 < current_.filled) {
        ++position_;
        return true;
    }
    if (started_ && current_.last) {
        current_.filled = 0;
        position_ = 0;
        if (current_.error) cursor_->raiseReachedFailure(std::exchange(current_.error, nullptr));
        return false;
    }
    takeNextBlock();
    started_ = true;
    if (current_.filled > 0) return true;
    return moveNext();  // an empty block is the last one
}

bool ReadAheadCursor::moveNextInto(std::vector<automation::Variant>& row) {
    if (!moveNext()) return false;
    row.swap(current_.rows[position_]);
    return true;
}

}  // namespace ado
