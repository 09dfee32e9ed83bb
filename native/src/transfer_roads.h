#pragma once
// The roads by which the array path writes its row sets: COPY on a second session
// (PostgreSQL), one INSERT of many rows where the destination's driver writes that faster
// than a parameter array, or parameter arrays. Rows that a road refuses go again by
// parameter arrays and one by one, as before; what a caller sees does not depend on the road.

#include <cstdint>

namespace vumo {

class DbConnection;

// The roads the library may take: all by default. Tests and benchmarks close one to reach
// or measure another.
struct RoadSettings {
    bool copy = true;
    bool multiRowInsert = true;
    // Rows one COPY carries at most (whole row sets, at least one).
    int32_t rowsPerCopy = 10000;
};
RoadSettings& roadSettings();

// The rows each road wrote.
struct RoadUse {
    int64_t copied = 0;
    int64_t multiRow = 0;
    int64_t parameterArrays = 0;  // whole arrays and single rows
};
// What the last transfer by the array path wrote by each road.
RoadUse& lastRoadUse();

// Whether one INSERT of many rows is faster than a parameter array into the destination.
bool prefersMultiRowInsert(const DbConnection& destination);

}  // namespace vumo
