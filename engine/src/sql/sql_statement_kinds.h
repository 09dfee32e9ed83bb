#pragma once
// Statement kinds that need special handling: stored-program DDL and DB2 selects of CLOB
// columns.

#include "automation/collection.h"

#include <string>
#include <string_view>

namespace zelk {

// True for "create [or replace] function|procedure|package ...", after an optional alias
// prefix ("alias:") and leading comments.
bool IsStoredProgramDdl(std::string_view statement);

// In "SELECT list FROM ...", each item whose 1-based position is listed in clobColumns
// (texts "position name") becomes "VARCHAR(item) IBMCLOB_name"; other statements stay.
void RewriteDb2ClobSelect(std::string& statement, const automation::Collection& clobColumns);

}  // namespace zelk
