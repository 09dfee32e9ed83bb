#pragma once
// ADO's server-side, forward-only cursor: the rows of one statement are read as the reader
// moves on and none is kept behind it, so that a result of any size is walked in little
// memory. A cursor is closed (destroyed) before the connection that opened it.

#include "ado/field_info.h"
#include "automation/variant.h"

#include <cstddef>
#include <exception>
#include <vector>

namespace ado {

class ForwardCursor {
public:
    virtual ~ForwardCursor() = default;

    // The result's fields as the provider describes them before the rows are read (no field
    // is widened for the values that follow, as a client-side recordset's are).
    virtual const std::vector<FieldInfo>& fields() const = 0;
    // Moves to the next row, the first one at the first call; false after the last.
    virtual bool moveNext() = 0;
    // The current row's values, in field order; valid until the next move.
    virtual const std::vector<automation::Variant>& values() const = 0;
    // One value of the current row, as values() gives it: a provider may convert only the
    // values that are asked for.
    virtual const automation::Variant& value(std::size_t column) const { return values()[column]; }
    // Moves to the next row and puts its values into row in field order, over what row held: a
    // provider may keep the room of row's texts instead of making new ones. values() and value()
    // are not asked for this row. False after the last row.
    virtual bool moveNextInto(std::vector<automation::Variant>& row) {
        if (!moveNext()) return false;
        row = values();
        return true;
    }
    // Moves as moveNextInto does, on a thread that reads ahead of the cursor's reader while the
    // reader's own thread goes on with other work (ReadAheadCursor): a failure is raised to that
    // thread alone. A cursor that tells its failures where its opening thread's work tells them
    // (the connection's Errors) leaves them untold until the reader reaches them
    // (raiseReachedFailure), so that the two threads never write there together.
    virtual bool moveNextAhead(std::vector<automation::Variant>& row) { return moveNextInto(row); }
    // Raises, on the reader's thread, a failure that moveNextAhead raised on the reading thread,
    // telling it where this cursor's failures are told. The reading thread no longer moves the
    // cursor by then.
    [[noreturn]] virtual void raiseReachedFailure(const std::exception_ptr& failure) {
        std::rethrow_exception(failure);
    }
    // True when this cursor's current row and the other's hold the same value in the column
    // (of the same position and type on both), told from the values as the provider stores
    // them; false when that cannot be told without converting them.
    virtual bool holdsSameStoredValue(std::size_t /*column*/, const ForwardCursor& /*other*/) const { return false; }
};

}  // namespace ado
