#pragma once
// Which columns of a query's result a table made from it creates NOT NULL.

#include "types/create_table_text.h"
#include "types/provider_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace zelk {

class AliasRegistry;
class DbAlias;

using NotNullFlagList = std::vector<std::int16_t>;

// One flag per field of result, 1 for a column to be created NOT NULL: a field the source
// reports as never null; for a query on desktop-database tables also the key candidates
// (primary-key, unique-index and not-null columns) of the tables it selects from. alias is
// the alias the query ran on, or none for the application database.
NotNullFlagList NotNullFlags(const std::string& query, ado::Connection& connection, ado::Recordset& result,
                             const DbAlias* alias, const AliasRegistry& aliases);

}  // namespace zelk
