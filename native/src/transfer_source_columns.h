#pragma once
// The description a transfer reads its source's rows by: the driver's, corrected where the driver
// describes values narrower than they are, since a value longer than its row set's buffer
// costs its row.

#include <string>
#include <vector>

#include "column_description.h"

namespace vumo {

class DbConnection;
class QueryObject;

// Describes the columns of the read statement (as the driver described them on the statement
// described) as the transfer reads them: a SQLite result by its values (see
// describeSqliteColumnsByValues), and a text column whose width psqlODBC makes up (a varchar
// without a declared length, which it gives as its MaxVarcharSize of 255, and a type it does
// not name, such as an interval, given as 32 characters) as long.
void describeTransferSource(DbConnection& reader, QueryObject& described, const std::string& readStatement,
                            std::vector<ColumnDescription>& columns);

}  // namespace vumo
