#pragma once
// What one transfer call is given: the write statement on the destination, the read
// statement on the source, and the caller's two counters.

#include <cstdint>
#include <string>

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

// Raises -16 unless the write statement has one "?" marker (outside quotes) per source column:
// with fewer, values would go into the wrong columns or be dropped.
void requireOneMarkerPerColumn(const std::string& writeStatement, size_t sourceColumns);

}  // namespace vumo
