#pragma once
// UpdateBatch: the pending changes of a recordset written back to its base table, each row
// found by its primary key (by all its original values when the table has none), all of
// them in one transaction: when one fails, none stays written and none is accepted.

#include "ado/recordset.h"
#include "connection_core.h"

namespace ado {

// The provider's "Row cannot be located for updating" (DB_E_...): a changed or deleted row
// that the database no longer holds as it was read.
inline constexpr std::int32_t kRowNotLocated = static_cast<std::int32_t>(0x80040E38u);

void writePendingChanges(ConnectionCore& core, Recordset& recordset, AffectEnum affect);

}  // namespace ado
