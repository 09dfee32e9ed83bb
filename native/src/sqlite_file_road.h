#pragma once
// The road of the array path into a SQLite file: row sets are inserted through a connection of
// SQLite's own, one prepared INSERT for the whole transfer, one savepoint per row set and one
// transaction per group of some thousand rows. A row set counts as written, and is told to the
// log, the record files and the progress, once its group is committed. A row set that SQLite
// refuses is undone alone; the rows before it are committed, and it goes again through the
// ODBC driver by the rowset writer (rows one by one, each committed by itself, since the
// driver's connection leaves the file's write lock to this road), which finds its bad rows and
// gives their reasons as every other road does. A failure for no reason of the rows' own
// closes the road for the rest of the transfer.

#include <cstdint>
#include <memory>
#include <vector>

#include "column_buffer.h"
#include "sqlite_file_insert.h"
#include "transfer_roads.h"

namespace vumo {

class DbConnection;
class RowsetWriter;
class TransferCommits;

class SqliteFileRoad : public RowsetSink {
public:
    // buffers: one row set's buffers, copied for each row set of a group. commits: the ODBC
    // destination's, put into groups (the road commits its own connection's transactions).
    SqliteFileRoad(std::unique_ptr<SqliteFileInsert> insert, const std::vector<ColumnBuffer>& buffers,
                   DbConnection& destination, RowsetWriter& writer, TransferCommits& commits, RowsetRecorder record);
    ~SqliteFileRoad() override;

    std::vector<ColumnBuffer>& nextBuffers() override { return sets_[pending_.size()]; }
    void add(int32_t rows) override;
    void finish() override;

private:
    bool insertRowset(size_t set, int32_t rows);
    void commitGroup();
    void closeRoad();
    void writeByStatement(std::vector<ColumnBuffer>& buffers, int32_t rows);

    std::unique_ptr<SqliteFileInsert> insert_;
    DbConnection& destination_;
    RowsetWriter& writer_;
    TransferCommits& commits_;
    RowsetRecorder record_;
    std::vector<std::vector<ColumnBuffer>> sets_;
    std::vector<int32_t> pending_;  // the rows of each row set inserted in the open group
};

// The road for a transfer into a SQLite file, when the destination is one and takes the write
// statement there; none otherwise (the transfer keeps the ODBC driver's roads).
std::unique_ptr<SqliteFileInsert> openSqliteFileInsert(DbConnection& destination, DbConnection& source,
                                                       const std::string& writeStatement,
                                                       const std::vector<ColumnDescription>& parameters);

}  // namespace vumo
