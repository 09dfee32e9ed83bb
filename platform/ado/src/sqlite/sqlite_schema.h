#pragma once
// Schema rowsets of a SQLite database from its schema table and pragmas.

#include "../provider.h"

#include <sqlite3.h>

namespace ado::sqlite {

Rowset schemaRowset(sqlite3* database, SchemaEnum kind, const std::vector<automation::Variant>& restrictions);
// The columns rowset with only the fields that name and place each column.
Rowset columnNameRowset(sqlite3* database, const std::vector<automation::Variant>& restrictions);

}  // namespace ado::sqlite
