#pragma once
// Schema queries by table name, shared by the aliases and the engine: the columns and index
// rowsets of one table, and the key, index and column lists read from them. A table name is
// a bare name or "schema.table" (the text before the first "." restricts the schema); a
// databaseName that is not empty restricts the catalog.

#include "automation/collection.h"

#include <memory>
#include <string>

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace zelk {

// The index rowset of the table.
std::shared_ptr<ado::Recordset> OpenIndexSchema(ado::Connection& connection, const std::string& name,
                                                const std::string& databaseName);

// The columns rowset of the table; none on any failure.
std::shared_ptr<ado::Recordset> GetSchemaColumns(ado::Connection& connection, const std::string& name,
                                                 const std::string& databaseName);

// The table's key columns in key order: those of its primary-key index, else of the index
// Access names "Primarykey", else of its first unique index; an empty Collection when it
// has none of these, none on any failure.
std::shared_ptr<automation::Collection> GetKeyColumnsFromIndexes(ado::Connection& connection, const std::string& name,
                                                                 const std::string& databaseName);

// Columns usable as a key: those of the primary and unique indexes, then every column that
// cannot hold nulls, each once; none on any failure.
std::shared_ptr<automation::Collection> GetKeyCandidateColumns(ado::Connection& connection, const std::string& name,
                                                               const std::string& databaseName);

// "name flags" for each index of the table, keyed by the index name; the flags are "P" for
// the primary key and "U" for a unique index (so "name " for neither).
std::shared_ptr<automation::Collection> GetIndexList(ado::Connection& connection, const std::string& name,
                                                     const std::string& databaseName);

std::shared_ptr<ado::Recordset> GetIndexRecordset(ado::Connection& connection, const std::string& name,
                                                  const std::string& databaseName);

// The columns of one index of the table, in index order.
std::shared_ptr<automation::Collection> GetIndexColumnList(ado::Connection& connection, const std::string& name,
                                                           const std::string& indexName,
                                                           const std::string& databaseName);

}  // namespace zelk
