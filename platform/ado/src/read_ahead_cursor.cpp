#include "ado/read_ahead_cursor.h"

#include <algorithm>
#include <utility>

namespace ado {

ReadAheadCursor::ReadAheadCursor(std::unique_ptr<ForwardCursor> cursor, std::size_t blockRows, std::size_t blocksAhead)
    : cursor_(std::move(cursor)),
      fields_(cursor_->fields()),
      blockRows_(std::max<std::size_t>(blockRows, 1)),
      blocksAhead_(std::max<std::size_t>(blocksAhead, 1)),
      reading_([this] { readBlocks(); }) {}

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
        Block block;
        block.rows.reserve(blockRows_);
        try {
            while (block.rows.size() < blockRows_) {
                if (!cursor_->moveNext()) {
                    block.last = true;
                    break;
                }
                block.rows.push_back(cursor_->takeValues());
            }
        } catch (...) {
            block.error = std::current_exception();
            block.last = true;
        }
        const bool last = block.last;
        if (!deliver(std::move(block)) || last) return;
    }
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

void ReadAheadCursor::takeNextBlock() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty(); });
    current_ = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    changed_.notify_all();
    position_ = 0;
}

bool ReadAheadCursor::moveNext() {
    if (started_ && position_ + 1 < current_.rows.size()) {
        ++position_;
        return true;
    }
    if (started_ && current_.last) {
        current_.rows.clear();
        position_ = 0;
        if (current_.error) std::rethrow_exception(std::exchange(current_.error, nullptr));
        return false;
    }
    started_ = true;
    takeNextBlock();
    if (!current_.rows.empty()) return true;
    return moveNext();  // an empty block is the last one
}

}  // namespace ado
