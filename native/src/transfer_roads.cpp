#include "transfer_roads.h"

#include "db_connection.h"

namespace vumo {

RoadSettings& roadSettings() {
    static RoadSettings settings;
    return settings;
}

RoadUse& lastRoadUse() {
    static RoadUse use;
    return use;
}

// Measured with bench/transfer: the SQLite3 driver and psqlODBC run a parameter array as one
// statement per row, and take one statement of 500 rows 1.5 and 3 times as fast; MariaDB's
// driver sends an array as one bulk message, faster than the statement.
bool prefersMultiRowInsert(const DbConnection& destination) {
    return destination.isSqliteDriver() || destination.isPostgresDriver();
}

}  // namespace vumo
