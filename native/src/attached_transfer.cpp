#include "attached_transfer.h"

#include <algorithm>
#include <cctype>

#include "column_buffer.h"
#include "db_connection.h"
#include "plain_insert.h"
#include "progress_notifier.h"
#include "query_object.h"
#include "record_files.h"
#include "sqlite_file.h"
#include "transfer_roads.h"
#include "vumo_error.h"

namespace vumo {
namespace {

constexpr const char* kDestinationSchema = "tarnwick_destination";

// The read statement may only read the source: a name the source lacks would otherwise find
// the destination's table of that name, which the driver's reading would never see. The
// destination's triggers read what they read.
int readsOnlyTheSource(void*, int action, const char*, const char*, const char* schema, const char* trigger) {
    const bool readsDestination =
        action == SQLITE_READ && schema && trigger == nullptr && std::string_view(schema) == kDestinationSchema;
    return readsDestination ? SQLITE_DENY : SQLITE_OK;
}

// Called for each row the statement reads, with whether the driver's reading would cut one
// of its values short: such a row ends the statement (the other roads refuse it, with its
// reason). Reports the progress and asks the caller's stop check once a row set; once asked
// to stop, it lets no further row through, and the rows before are committed and counted.
struct RowsMoved {
    const TransferProgress& progress;
    int32_t counted;
    int64_t rows = 0;
    bool stopped = false;
};

constexpr const char* kRowMovedFunction = "tarnwick_row_moved";
constexpr const char* kRows = "tarnwick_rows";

void rowMoved(sqlite3_context* context, int, sqlite3_value** arguments) {
    auto& moved = *static_cast<RowsMoved*>(sqlite3_user_data(context));
    if (sqlite3_value_int(arguments[0]) != 0) return sqlite3_result_error(context, "A value would be cut short.", -1);
    if (!moved.stopped && (moved.rows + 1) % kTransferBatchRows == 0) {
        moved.stopped = isCancelAsked();
        if (!moved.stopped)
            moved.progress.advance(static_cast<int32_t>(std::min<int64_t>(moved.rows + 1, moved.counted)));
    }
    if (!moved.stopped) ++moved.rows;
    sqlite3_result_int(context, moved.stopped ? 0 : 1);
}

std::string rowColumn(size_t index) { return "tarnwick_c" + std::to_string(index + 1); }

// True for a row with a value longer than the room the driver's reading gives it (a text of
// more bytes than its column's size, a binary value of more than one byte beyond it).
std::string cutCondition(const std::vector<ColumnDescription>& columns) {
    std::string condition;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int16_t type = columns[i].sqlType;
        const bool text = type == 1 || type == 12 || type == -8 || type == -9;
        const bool binary = type == -2 || type == -3;
        if (!text && !binary) continue;
        const uint32_t room = columns[i].columnSize + (binary ? 1 : 0);
        condition += (condition.empty() ? "" : " OR ") + std::string("length(CAST(") + rowColumn(i) + " AS BLOB)) > " +
                     std::to_string(room);
    }
    return condition.empty() ? "0" : condition;
}

struct AttachedFiles {
    SqliteFileLocation source;
    SqliteFileLocation destination;
    bool sameFile = false;
};

std::optional<AttachedFiles> attachedFiles(const TransferRequest& request) {
    if (!roadSettings().attach || okRecordFile().isOpen() || &request.reader == &request.writer) return std::nullopt;
    std::optional<SqliteFileLocation> from = sqliteFileOf(request.reader);
    std::optional<SqliteFileLocation> to = from ? sqliteFileOf(request.writer) : std::nullopt;
    if (!to || !request.reader.autocommit() || !request.writer.autocommit()) return std::nullopt;
    return AttachedFiles{*from, *to, isSameFile(from->path, to->path)};
}

// "INSERT INTO table (columns) SELECT ...", the table in the attached destination; none for a
// write statement that is no plain INSERT of an unqualified table, or statements with the
// driver's escape clauses.
std::optional<std::string> insertSelect(const TransferRequest& request, bool sameFile,
                                        const std::vector<ColumnDescription>& columns) {
    const std::optional<PlainInsert> insert = parsePlainInsert(request.writeStatement);
    if (!insert || insert->table.find('.') != std::string::npos || holdsDriverEscapes(request.writeStatement) ||
        holdsDriverEscapes(request.readStatement))
        return std::nullopt;
    std::string read = request.readStatement;
    while (!read.empty() && (read.back() == ';' || std::isspace(static_cast<unsigned char>(read.back()))))
        read.pop_back();
    std::string sql = std::string("WITH ") + kRows + "(";
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + rowColumn(i);
    sql += ") AS (" + read + ") INSERT INTO ";
    if (!sameFile) sql += std::string(kDestinationSchema) + ".";
    sql += insert->table;
    if (insert->columns) sql += " (" + *insert->columns + ")";
    return sql + " SELECT * FROM " + kRows + " WHERE " + kRowMovedFunction + "(" + cutCondition(columns) + ")";
}

// Moves the rows; none when SQLite refuses (everything undone).
std::optional<int64_t> moveRows(const AttachedFiles& files, const std::string& sql, RowsMoved& moved) {
    SqliteFileLocation main = files.source;
    main.jetExtension = files.source.jetExtension || files.destination.jetExtension;
    main.foreignKeys = files.destination.foreignKeys;
    SqliteFile file(main);
    if (!files.sameFile) file.attach(files.destination.path, kDestinationSchema);
    file.check(
        sqlite3_create_function(file.handle(), kRowMovedFunction, 1, SQLITE_UTF8, &moved, rowMoved, nullptr, nullptr));
    file.check(sqlite3_set_authorizer(file.handle(), readsOnlyTheSource, nullptr));
    SqliteStatement statement = file.prepare(sql);
    file.check(sqlite3_set_authorizer(file.handle(), nullptr, nullptr));
    moved.progress.start();
    file.run("BEGIN");
    const int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE) {
        file.rollbackQuietly();
        return std::nullopt;
    }
    const int64_t rows = sqlite3_changes64(file.handle());
    try {
        file.run("COMMIT");
    } catch (const SqliteFailure&) {
        file.rollbackQuietly();
        return std::nullopt;
    }
    return rows;
}

// The source's columns as the driver describes them, for the record files' heads.
std::vector<ColumnDescription> describeSource(const TransferRequest& request) {
    std::unique_ptr<QueryObject> source = request.reader.newStatement();
    source->prepare(request.readStatement);
    return source->describeResultColumns();
}

// As on the driver's roads: progress for a total of more than one row set, or for any total
// of rows with a long value (which go one by one there).
int32_t progressTotal(std::optional<int32_t> counted, const std::vector<ColumnDescription>& columns) {
    if (!counted) return 0;
    const bool longValues = countLongColumns(columns) > 0;
    return longValues || *counted > kTransferBatchRows ? *counted : 0;
}

}  // namespace

std::optional<int32_t> attachedTransfer(const TransferRequest& request, std::optional<int32_t> counted) {
    const std::optional<AttachedFiles> files = attachedFiles(request);
    if (!files) return std::nullopt;
    stopWhenCancelled(request.writer);
    const std::vector<ColumnDescription> columns = describeSource(request);
    // The statement below takes the source's columns as they are: the write statement must
    // take them all, as on every other road.
    checkWriteAgainstSource(request.writeStatement, columns, request.reader.dataTypes());
    const std::optional<std::string> sql = insertSelect(request, files->sameFile, columns);
    if (!sql) return std::nullopt;
    const TransferProgress progress(progressTotal(counted, columns));
    RowsMoved moved{progress, counted.value_or(0)};
    std::optional<int64_t> rows;
    try {
        rows = moveRows(*files, *sql, moved);
    } catch (const SqliteFailure&) {
        // The files cannot be opened or attached, or SQLite does not take the statement as
        // the driver would: the other roads.
        return std::nullopt;
    }
    if (!rows) return std::nullopt;
    const auto written = static_cast<int32_t>(std::min<int64_t>(*rows, INT32_MAX));
    writeRecordHeaders(columns);
    writeRecordFooters();
    request.okCount = written;
    request.badCount = 0;
    lastRoadUse().attached = *rows;
    if (moved.stopped) raiseCancelled(request.writer);
    progress.advance(written);
    progress.finish();
    return written;
}

}  // namespace vumo
