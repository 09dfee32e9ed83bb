#pragma once
// What one transfer call is given: the write statement on the destination, the read
// statement on the source, and the caller's two counters.

#include <cstdint>
#include <string>
#include <vector>

#include "column_description.h"
#include "data_type_info.h"

namespace vumo {

class DbConnection;

struct TransferRequest {
    const std::string& writeStatement;
    DbConnection& writer;
    const std::string& readStatement;
    DbConnection& reader;
    int32_t& okCount;
    int32_t& badCount;
};

// Rows per row set of the array path.
constexpr int32_t kTransferBatchRows = 500;

// What every road checks before its first row, so that a statement that cannot take the
// source's rows fails whole instead of part-way: raises -16 unless the write statement has
// one "?" marker (outside quoted text and names) per source column (with fewer, values would
// go into the wrong columns or be dropped; with more, markers would stay unbound), and -12
// naming the first column whose type no buffer takes. sourceTypes: the source driver's
// data-type list.
void checkWriteAgainstSource(const std::string& writeStatement, const std::vector<ColumnDescription>& columns,
                             const std::vector<DataTypeInfo>& sourceTypes);

}  // namespace vumo
