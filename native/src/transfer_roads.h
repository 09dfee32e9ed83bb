#pragma once
// The roads by which the array path writes its row sets: COPY on a second session
// (PostgreSQL), one INSERT of many rows where the destination's driver writes that faster
// than a parameter array, or parameter arrays. Rows that a road refuses go again by
// parameter arrays and one by one, as before; what a caller sees does not depend on the road.

#include <sql.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "column_buffer.h"
#include "column_description.h"

namespace vumo {

class DbConnection;

// Which road row sets take into MariaDB: the one measured faster for their columns, or always
// one of the two.
enum class MariaDbRowsets { Measured, ParameterArrays, MultiRowInsert };

// The form of COPY's data into PostgreSQL: the one measured faster for the rows' columns, or
// always text or (where the columns take it) binary.
enum class CopyFormat { Measured, Text, Binary };

// The roads the library may take: all by default. Tests and benchmarks close one to reach
// or measure another. Each thread has settings of its own, for the transfers it calls.
struct RoadSettings {
    bool copy = true;
    bool multiRowInsert = true;
    // Rows one group carries at most (whole row sets, at least one): one commit into SQLite.
    // Into PostgreSQL by COPY, the rows from which a transaction is committed: at the end of the
    // first COPY that brings it to this many or more.
    int32_t rowsPerGroup = 10000;
    // Into PostgreSQL by COPY, the bytes of row sets (their buffers) one COPY carries, and one
    // transaction holds, at most; a row set larger than that goes alone. The road keeps the row
    // sets of a transaction until it is committed (to send them again by statement when it is
    // not), and reads the next one's meanwhile: about twice the transaction's bytes. Measured
    // with bench/transfer on 1,000,000 plain rows from SQLite, in turns on a busy machine:
    // 16 MB (19 COPYs) and 32 MB (10) each came out the faster in some sets of runs and the
    // slower in others (medians from 0.85 to 1.29 times the sqlite3 | psql pipe's time), 64 MB
    // no better at 154 MB of memory instead of 60; the server spends a few milliseconds between
    // two transactions, its CPU time goes to the rows.
    size_t copyGroupBytes = 16u << 20;
    size_t copyTransactionBytes = 16u << 20;
    // Into SQLite, commits by groups instead of one per row set.
    bool sqliteCommitGroups = true;
    // A row set of plain UPDATEs staged in a temporary table and applied by one joined UPDATE.
    bool setUpdate = true;
    // Into a SQLite file, rows inserted through SQLite's own interface.
    bool sqliteFile = true;
    // From a SQLite file into a SQLite file, one INSERT ... SELECT inside SQLite.
    bool attach = true;
    // Rows with long binary values by COPY in text form, even where one INSERT of many rows
    // would carry them (which bench/transfer measured faster than COPY's text form for them).
    bool copyLongBinary = false;
    // The form of COPY's data.
    CopyFormat copyFormat = CopyFormat::Measured;
    // The road row sets take into MariaDB.
    MariaDbRowsets mariaDbRowsets = MariaDbRowsets::Measured;
    // From SQLite, the chosen-data transfer's sets read by a join with the control values
    // where that serves (else by CASEs over the control rows).
    bool keyValuesJoin = true;
    // From a SQLite file, the array path's rows read through SQLite's own interface.
    bool sqliteSource = true;
};
RoadSettings& roadSettings();

// The rows each road wrote.
struct RoadUse {
    int64_t copied = 0;
    int64_t multiRow = 0;
    int64_t parameterArrays = 0;  // whole arrays and single rows
    int64_t setUpdated = 0;
    int64_t sqliteFile = 0;
    int64_t attached = 0;
    // Not a road: the rows read from a SQLite file through SQLite's own interface.
    int64_t readFromFile = 0;
    // Not a road: the COPYs that wrote rows and the transactions that committed them.
    int64_t copyGroups = 0;
    int64_t copyTransactions = 0;
    // Not a road: the rows the chosen-data transfer found by reading sets of control rows,
    // and those of them read by a join with the control values.
    int64_t foundBySets = 0;
    int64_t foundByValuesJoin = 0;
};
// What the calling thread's last transfer by the array path wrote by each road.
RoadUse& lastRoadUse();

// Whether rows with long values go to the destination in row sets (read a row at a time, long
// values whole) rather than by the row path: into PostgreSQL and MariaDB, whose drivers take
// long values in parameter arrays and in one INSERT of many rows.
bool carriesLongValuesInRowsets(const DbConnection& destination);

// Whether one INSERT of many rows is faster than a parameter array into the destination, for
// rows of these columns (plain rows when none are named).
bool prefersMultiRowInsert(const DbConnection& destination, const std::vector<ColumnDescription>& columns = {});

// Whether rows of these source columns go faster by one INSERT of many rows than by COPY: rows
// with a long binary value that COPY would carry in text form, unless the settings ask for
// COPY.
bool prefersMultiRowToCopy(const std::vector<ColumnDescription>& columns, bool binaryCopy);

// Whether COPY carries rows of these buffers in binary form into columns of these types: where
// the form can carry them and was measured faster for them, or the settings ask for it.
bool copiesInBinary(std::span<const ColumnBuffer> buffers, std::span<const uint32_t> types);

// What happened to a row set, for the log, the record files, the counts and the progress: its
// buffers, rows, each row's status and refusal reason, and the rows affected.
using RowsetRecorder =
    std::function<void(std::vector<ColumnBuffer>& buffers, int32_t rows, std::span<const SQLUSMALLINT> statuses,
                       std::span<const std::string> reasons, int64_t affected)>;

// Where the array path's row sets go, fetched one after another into the buffers it names.
class RowsetSink {
public:
    virtual ~RowsetSink() = default;
    // The buffers the next row set is to be fetched into.
    virtual std::vector<ColumnBuffer>& nextBuffers() = 0;
    // The row set fetched into nextBuffers() holds rows rows.
    virtual void add(int32_t rows) = 0;
    // Writes, commits and records what is left.
    virtual void finish() = 0;
};

// How many row sets of such buffers one group gathers (one commit into SQLite, one set
// update): rowsPerGroup rows, unless their buffers would take more memory than a group may.
size_t rowsetsPerGroup(const std::vector<ColumnBuffer>& buffers);

}  // namespace vumo
