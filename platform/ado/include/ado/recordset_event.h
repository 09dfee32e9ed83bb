#pragma once
// Change notification of a recordset, so that several views (a grid, a record editor) can
// share one recordset and its current row. Data changes reach the listeners of every
// recordset that shares the rows (its clones); moves reach those of the recordset that moved.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace ado {

enum class RecordsetEventKind {
    CurrentRowChanged,  // the recordset moved (also to BOF or EOF)
    FieldChanged,       // a value of the row with the bookmark changed (field: its 0-based index)
    RowAdded,           // a row with the bookmark joined the rows
    RowDeleted,         // the row with the bookmark was deleted or its addition cancelled
    RowsReset,          // the rows or their order changed as a whole (open, close, filter, sort)
};

struct RecordsetEvent {
    RecordsetEventKind kind;
    std::size_t bookmark = 0;
    int field = -1;
};

using RecordsetListener = std::function<void(const RecordsetEvent&)>;

// Keeps a listener registered for as long as it lives.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (cancel_) std::exchange(cancel_, nullptr)();
    }

private:
    std::function<void()> cancel_;
};

}  // namespace ado
