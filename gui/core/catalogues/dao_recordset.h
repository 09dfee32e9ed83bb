#pragma once
// The rows of a statement as DAO gives them over a desktop database (a SQLite file read
// through the desktop-database provider), and the client-side copy of them that JetDB hands
// out.

#include "core/catalogues/dao_types.h"

#include <memory>
#include <string>
#include <vector>

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

namespace tarnwick {

// An open DAO recordset: its fields, and its rows as the provider read them (one field per
// DAO field, in the same order).
struct DaoRecordset {
    std::vector<DaoField> fields;
    std::shared_ptr<ado::Recordset> rows;
};

// Runs the statement and describes its fields: each column's type comes from the type its
// origin column declares, an expression's from its values; a column whose values do not fit
// a type (texts in a number column, numbers of several kinds) is Memo text.
DaoRecordset OpenDaoRecordset(ado::Connection& database, const std::string& statement);
// The same description of rows that the database gave otherwise (a query definition's run).
DaoRecordset DescribeDaoRecordset(ado::Connection& database, std::shared_ptr<ado::Recordset> rows);

// A new client-side recordset that holds the DAO recordset's rows: one column per field (its
// name, the ADO type of its DAO type, its Size, 255 for a Text field of Size 0, nullable when
// it is not Required), Null cells where the values are Null, on its first row when it has
// rows. A field type without an ADO type raises error 32764 before any row is copied.
std::shared_ptr<ado::Recordset> CopyDaoRecordset(const DaoRecordset& source);

}  // namespace tarnwick
