#pragma once
// The description a transfer reads its source's rows by: the driver's, corrected where the driver
// describes values narrower than they are, since a value longer than its row set's buffer
// costs its row.

#include <cstdint>
#include <optional>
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
// Returns the number of rows a pass over a SQLite result's values read, none when none read
// them all.
std::optional<int64_t> describeTransferSource(DbConnection& reader, QueryObject& described,
                                              const std::string& readStatement,
                                              std::vector<ColumnDescription>& columns);

// A SQLite source described before its rows are counted, where the pass over its values that
// describes it counts them as its count statement would (see countsEveryRowRead): one pass
// over the rows before the first is sent instead of two.
struct CountedSource {
    std::vector<ColumnDescription> described;  // as the driver describes them
    std::vector<ColumnDescription> columns;    // as the transfer reads them
    int32_t rows = 0;
};

// The read statement described (on a statement of its own) and counted so; none when the
// reader is no SQLite connection in autocommit, the statement's count may differ from its
// rows, no pass over its values read them all, or it fails here (to fail again, as before,
// when it is counted).
std::optional<CountedSource> describeCountedSqliteSource(DbConnection& reader, const std::string& readStatement);

}  // namespace vumo
