#pragma once
// What a connection does for a recordset that it opened: send the recordset's pending changes
// to the database (UpdateBatch) and read its rows again (Requery).

#include "ado/data_type.h"

#include <cstdint>
#include <memory>

namespace ado {

class Recordset;

class RecordsetConnection {
public:
    virtual ~RecordsetConnection() = default;
    // Sends the pending changes of the recordset; accepts each one that the database took
    // (Recordset::acceptChange) and raises for the first that it refused.
    virtual void updateBatch(Recordset& recordset, AffectEnum affect) = 0;
    virtual void requery(Recordset& recordset) = 0;
    // The result that followed the recordset's in the same execution (NextRecordset).
    virtual std::shared_ptr<Recordset> nextRecordset(Recordset&, std::int64_t* recordsAffected) {
        if (recordsAffected) *recordsAffected = -1;
        return nullptr;
    }
};

}  // namespace ado
