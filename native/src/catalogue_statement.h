#pragma once
// Catalogue pseudo-statements: texts naming SQLPrimaryKeys, SQLForeignKeys or SQLTables run
// the catalogue function on the statement instead of being prepared.

#include <sql.h>

namespace vumo {

class QueryObject;

// Runs the statement's catalogue function; raises -5 for a driver error, -15 for a text that
// names none of the three.
SQLRETURN runCatalogueFunction(QueryObject& statement);

}  // namespace vumo
