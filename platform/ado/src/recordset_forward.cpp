// Opening a recordset on a query: every row read at once, or the rows read forward only as
// the recordset moves, the current one alone held.
#include "ado/ado_error.h"
#include "ado/connection.h"
#include "ado/forward_cursor.h"
#include "ado/read_ahead_cursor.h"
#include "ado/recordset.h"
#include "field_value.h"
#include "row_store.h"

namespace ado {

void Recordset::open(const std::string& source, const std::shared_ptr<Connection>& connection) {
    if (store_) raiseRecordsetError(error::adErrObjectOpen);
    if (!connection) raiseRecordsetError(error::adErrInvalidArgument, "The recordset needs a connection to open.");
    if (cursorLocation_ == adUseServer && cursorType_ == adOpenForwardOnly) {
        std::unique_ptr<ForwardCursor> cursor = connection->openForwardCursor(source);
        if (cacheSize_ > 1)
            cursor = std::make_unique<ReadAheadCursor>(std::move(cursor), static_cast<std::size_t>(cacheSize_));
        // The fields as a client-side result of the query gets them (fixed-size types with
        // their natural size).
        closedFields_.clear();
        for (const FieldInfo& field : cursor->fields()) fields_.append(field);
        forward_ = std::move(cursor);
        forwardMoved_ = false;
        // A row changed here would be gone at the next move: nothing is kept to send.
        lockType_ = adLockReadOnly;
        open();
        try {
            readForwardRow();
        } catch (...) {
            detach();
            forward_.reset();
            throw;
        }
        moveTo(0);
        return;
    }
    auto result = connection->execute(source);
    if (!result || !result->store_)
        raiseRecordsetError(error::adErrIllegalOperation, "The statement gives no rows to open.");
    connection_ = result->connection_;
    auto store = result->store_;
    result->detach();
    attach(std::move(store));
}

void Recordset::setCacheSize(std::int32_t rows) {
    if (rows < 1) raiseRecordsetError(error::adErrInvalidArgument, "CacheSize must be at least 1.");
    cacheSize_ = rows;
}

// Puts the cursor's next row in place of the held one (one row lives in the store all along,
// so that no room is made or freed for a row); after the last the store is empty, which puts
// the recordset at EOF. The held row and the cursor's room trade their values, so that the
// next read fills the former row's values in place instead of making new ones.
void Recordset::readForwardRow() {
    if (!forward_->moveNextInto(forwardRow_)) {
        store_->clear();
        return;
    }
    for (std::size_t i = 0; i < forwardRow_.size(); ++i)
        forwardRow_[i] = toFieldValue(store_->fields[i], std::move(forwardRow_[i]));
    if (store_->rows.empty())
        store_->add(forwardRow_, adRecUnmodified);
    else
        store_->rows.front()->swapValues(forwardRow_);
}

void Recordset::requireScrollable(const char* operation) const {
    if (forward_)
        raiseRecordsetError(error::adErrFeatureNotAvailable,
                            std::string(operation) +
                                " needs every row, and a forward-only recordset holds only the "
                                "current one.");
}

}  // namespace ado
