#pragma once
// Whether a host that loads this layer uses the same SQLite library as the layer itself.

namespace jet {

// True when libversionNumber is sqlite3_libversion_number of the SQLite library this
// layer is linked with (so that a loading host and this code share one SQLite).
bool isLinkedSqlite(const void* libversionNumber);

}  // namespace jet
