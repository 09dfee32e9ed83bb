#include "sqlite_file_road.h"

#include "db_connection.h"
#include "plain_insert.h"
#include "row_writer.h"
#include "rowset_writer.h"
#include "transfer_commits.h"
#include "vumo_error.h"

namespace vumo {
namespace {

bool anyValueCut(const std::vector<ColumnBuffer>& buffers, int32_t rows) {
    std::vector<const ColumnBuffer*> views;
    for (const ColumnBuffer& buffer : buffers) views.push_back(&buffer);
    for (int32_t row = 0; row < rows; ++row) {
        if (firstCutColumn(views, row)) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<SqliteFileInsert> openSqliteFileInsert(DbConnection& destination, DbConnection& source,
                                                       const std::string& writeStatement,
                                                       const std::vector<ColumnDescription>& parameters) {
    if (!roadSettings().sqliteFile || !parsePlainInsert(writeStatement) || holdsDriverEscapes(writeStatement))
        return nullptr;
    const std::optional<SqliteFileLocation> location = sqliteFileOf(destination);
    if (!location) return nullptr;
    // A source reading the same file through the driver holds a read lock that would keep
    // this connection's commits waiting.
    const std::optional<SqliteFileLocation> read = sqliteFileOf(source);
    if (&source == &destination || (read && isSameFile(read->path, location->path))) return nullptr;
    try {
        return std::make_unique<SqliteFileInsert>(*location, writeStatement, parameters);
    } catch (const SqliteFailure&) {
        // A statement SQLite itself does not take (the driver may): the driver's roads then.
        return nullptr;
    }
}

SqliteFileRoad::SqliteFileRoad(std::unique_ptr<SqliteFileInsert> insert, const std::vector<ColumnBuffer>& buffers,
                               DbConnection& destination, RowsetWriter& writer, TransferCommits& commits,
                               RowsetRecorder record)
    : insert_(std::move(insert)),
      destination_(destination),
      writer_(writer),
      commits_(commits),
      record_(std::move(record)),
      sets_(rowsetsPerGroup(buffers), buffers) {
    commits_.commitInGroups();
    commits_.yieldToAnotherConnection();
}

// A transfer that fails leaves the open group's rows neither committed, counted nor listed.
SqliteFileRoad::~SqliteFileRoad() {
    if (insert_) insert_->file().rollbackQuietly();
}

void SqliteFileRoad::add(int32_t rows) {
    const size_t set = pending_.size();
    if (insert_ && insertRowset(set, rows)) {
        pending_.push_back(rows);
        if (pending_.size() == sets_.size()) commitGroup();
        return;
    }
    commitGroup();
    writeByStatement(sets_[set], rows);
}

void SqliteFileRoad::finish() { commitGroup(); }

bool SqliteFileRoad::insertRowset(size_t set, int32_t rows) {
    // Rows with a value cut short are refused by the rowset writer, with their reason.
    if (anyValueCut(sets_[set], rows)) return false;
    SqliteFile& file = insert_->file();
    try {
        if (sqlite3_get_autocommit(file.handle())) file.run("BEGIN IMMEDIATE");
        file.run("SAVEPOINT rowset");
    } catch (const SqliteFailure&) {
        closeRoad();
        return false;
    }
    try {
        insert_->write(sets_[set], rows);
        file.run("RELEASE rowset");
        return true;
    } catch (const SqliteFailure& failure) {
        try {
            file.run("ROLLBACK TO rowset");
            file.run("RELEASE rowset");
        } catch (const SqliteFailure&) {
            closeRoad();
            return false;
        }
        if (!failure.isRowsOwnReason()) closeRoad();
        return false;
    }
}

// Commits what the group holds before the road closes; a group that cannot be committed is
// rolled back and the transfer fails.
void SqliteFileRoad::closeRoad() {
    commitGroup();
    insert_.reset();
}

void SqliteFileRoad::commitGroup() {
    if (!insert_) return;
    SqliteFile& file = insert_->file();
    try {
        if (!sqlite3_get_autocommit(file.handle())) file.run("COMMIT");
    } catch (const SqliteFailure& failure) {
        file.rollbackQuietly();
        pending_.clear();
        destination_.setErrorText(failure.message);
        raiseError(ErrorCode::SqlError);
    }
    for (size_t i = 0; i < pending_.size(); ++i) {
        const int32_t rows = pending_[i];
        writer_.acceptWritten(rows, &RoadUse::sqliteFile);
        record_(sets_[i], rows, writer_.statuses(rows), writer_.reasons(rows), rows);
    }
    pending_.clear();
}

void SqliteFileRoad::writeByStatement(std::vector<ColumnBuffer>& buffers, int32_t rows) {
    const int64_t affected = writer_.write(buffers, rows);
    commits_.commitGroup();
    record_(buffers, rows, writer_.statuses(rows), writer_.reasons(rows), affected);
}

}  // namespace vumo
