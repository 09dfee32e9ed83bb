#include "transfer_roads.h"

#include <algorithm>

#include "copy_binary.h"
#include "db_connection.h"
#include "odbc/sql_types.h"

namespace vumo {
namespace {

// The buffers of the row sets one group gathers take up to this many bytes.
constexpr size_t kGroupBytes = 16u << 20;

}  // namespace

RoadSettings& roadSettings() {
    thread_local RoadSettings settings;
    return settings;
}

RoadUse& lastRoadUse() {
    thread_local RoadUse use;
    return use;
}

// Measured with bench/transfer: the SQLite3 driver and psqlODBC run a parameter array as one
// statement per row, and take one statement of 500 rows 1.5 and 3 times as fast. MariaDB's
// driver sends an array as one bulk message. Both roads in turns on a busy machine: 200,000
// plain rows went faster by arrays in 20 of 30 runs (from SQLite and from PostgreSQL), chosen
// rows in 11 of 14; rows with a 2 KB text and a 10 KB binary value went faster by the
// statement in 26 of 40 runs, with less CPU (the transfer's and the server's) in 23, chosen
// ones in 7 of 9. The statement's timestamps go as structures, which that driver converts
// without keeping memory when they are not in an array (flat over 1,000,000 rows).
bool prefersMultiRowInsert(const DbConnection& destination, const std::vector<ColumnDescription>& columns) {
    if (destination.isSqliteDriver() || destination.isPostgresDriver()) return true;
    if (!destination.isMariaDbDriver()) return false;
    switch (roadSettings().mariaDbRowsets) {
    case MariaDbRowsets::ParameterArrays: return false;
    case MariaDbRowsets::MultiRowInsert: return true;
    case MariaDbRowsets::Measured: break;
    }
    return hasLongColumn(columns);
}

// Measured with bench/transfer on 20,000 rows of a 2 KB text and a 10 KB binary value from
// SQLite into PostgreSQL, four runs of each road in turns on a busy machine: one INSERT of many
// rows took 8.0 to 8.7 s of CPU (the transfer's and the server's together), COPY 9.5 to 12.9 s,
// and the INSERT moved the rows faster in three runs of four. COPY's text carries each byte as
// two hexadecimal digits, which the transfer writes and the server reads back.
bool prefersMultiRowToCopy(const std::vector<ColumnDescription>& columns, bool binaryCopy) {
    return !binaryCopy && !roadSettings().copyLongBinary &&
           std::any_of(columns.begin(), columns.end(),
                       [](const ColumnDescription& c) { return odbc::isBinaryLongType(c.sqlType); });
}

// Measured with bench/transfer on 20,000 rows of a 2 KB text and a 10 KB binary value from
// SQLite into PostgreSQL: COPY's binary form carries the binary values as they are, where the
// text form doubles them into hexadecimal digits that the server reads back. On 1,000,000
// plain rows (integer, varchar, numeric, timestamp, varchar) the binary form spared the server
// the reading of numbers and timestamps from text: 10 to 15% less of its CPU and of the
// transfer's time, the server being what the transfer waits for. It is taken for plain rows
// where it stores what the text form would.
bool copiesInBinary(std::span<const ColumnBuffer> buffers, std::span<const uint32_t> types) {
    const CopyFormat format = roadSettings().copyFormat;
    if (format == CopyFormat::Text || !binaryCopyCarries(buffers, types)) return false;
    return format == CopyFormat::Binary || binaryCopyStoresAsText(buffers, types) ||
           std::any_of(buffers.begin(), buffers.end(),
                       [](const ColumnBuffer& b) { return b.typeTag() == -2 || b.typeTag() == -3; });
}

// Into SQLite the row path stays: measured with bench/transfer, rows of a 2 KB text and a
// 10 KB binary value from a SQLite file went by it twice as fast as by row sets through
// SQLite's own interface (from PostgreSQL both ran at the rate the server hands them out).
bool carriesLongValuesInRowsets(const DbConnection& destination) {
    return destination.isPostgresDriver() || destination.isMariaDbDriver();
}

size_t rowsetsPerGroup(const std::vector<ColumnBuffer>& buffers) {
    const size_t bytes = heldBytes(buffers);
    const auto rows = static_cast<size_t>(buffers.empty() ? 1 : std::max(buffers.back().rows(), 1));
    const auto rowsPerGroup = static_cast<size_t>(std::max(roadSettings().rowsPerGroup, 1));
    return std::max<size_t>(1, std::min(rowsPerGroup / rows, kGroupBytes / std::max<size_t>(bytes, 1)));
}

}  // namespace vumo
