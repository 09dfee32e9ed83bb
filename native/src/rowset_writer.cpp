#include "rowset_writer.h"

#include <sqlext.h>

#include <algorithm>

#include "db_connection.h"
#include "long_data_writer.h"
#include "moment_keys.h"
#include "query_object.h"
#include "row_batch.h"
#include "row_writer.h"
#include "transfer_commits.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// A status the driver has not written: the SQLite driver fills none.
constexpr SQLUSMALLINT kNotReported = 0xffff;

}  // namespace

std::vector<ColumnDescription> parameterDescriptions(std::vector<ColumnDescription> parameters,
                                                     const std::vector<ColumnDescription>& columns) {
    for (size_t i = parameters.size(); i < columns.size(); ++i) parameters.push_back(columns[i]);
    return parameters;
}

RowsetWriter::RowsetWriter(QueryObject& destination, const std::string& writeStatement,
                           std::vector<ColumnDescription> parameters, const std::vector<ColumnDescription>& columns,
                           int32_t batchRows, TransferCommits& commits, bool arraysWhole, MomentKeys* momentKeys)
    : destination_(destination),
      writeStatement_(momentKeys && momentKeys->any() ? momentKeys->statement() : writeStatement),
      momentKeys_(momentKeys && momentKeys->any() ? momentKeys : nullptr),
      parameters_(parameterDescriptions(std::move(parameters), columns)),
      columns_(columns),
      commits_(commits),
      arraysWhole_(arraysWhole),
      check_(destination.owner(), writeStatement),
      mustReachRow_(mustReachRow(destination.owner(), writeStatement)),
      driverStatuses_(static_cast<size_t>(batchRows), kNotReported),
      outcomes_(static_cast<size_t>(batchRows), SQL_PARAM_UNUSED),
      reasons_(static_cast<size_t>(batchRows)),
      pending_(static_cast<size_t>(batchRows), false) {
    destination_.setParamArrayMode(batchRows, driverStatuses_.data(), &processed_);
    // Prepared once: the server parses the statement once, not once per row set.
    destination_.prepare(writeStatement_);
}

RowsetWriter::~RowsetWriter() = default;

DbConnection& RowsetWriter::destination() const { return destination_.owner(); }

void RowsetWriter::execute() { destination_.check(SQLExecute(destination_.handle()), "SQLExecute"); }

void RowsetWriter::bindTo(std::vector<ColumnBuffer>& buffers, int32_t rows) {
    if (!timestampTexts_)
        timestampTexts_.emplace(destination_.owner(), buffers, static_cast<int32_t>(outcomes_.size()));
    const bool asTexts = timestampTexts_->fill(buffers, rows);
    if (momentKeys_) momentKeys_->fill([&buffers](size_t i) -> const ColumnBuffer& { return buffers[i]; }, rows);
    if (buffers_ == &buffers && binding_.matches(buffers) && asTexts == stampsAsTexts_) return;
    buffers_ = &buffers;
    binding_.remember(buffers);
    stampsAsTexts_ = asTexts;
    views_.clear();
    for (const ColumnBuffer& buffer : buffers) views_.push_back(&buffer);
    bindFromRow(0);
}

void RowsetWriter::bindFromRow(int32_t row) {
    if (!momentKeys_) {
        for (size_t i = 0; i < buffers_->size(); ++i)
            destination_.bindInputParameter(static_cast<SQLUSMALLINT>(i + 1),
                                            timestampTexts_->bound(*buffers_, i, stampsAsTexts_), parameters_[i], row);
        return;
    }
    // each marker its value, or a text of its value's range
    const std::vector<MomentKeys::Marker>& markers = momentKeys_->markers();
    for (size_t m = 0; m < markers.size(); ++m) {
        const auto number = static_cast<SQLUSMALLINT>(m + 1);
        const MomentKeys::Marker& marker = markers[m];
        if (marker.bound == MomentKeys::kWhole)
            destination_.bindInputParameter(number, timestampTexts_->bound(*buffers_, marker.value, stampsAsTexts_),
                                            parameters_[marker.value], row);
        else
            destination_.bindInputParameter(number, momentKeys_->texts(marker.value, marker.bound),
                                            MomentKeys::textDescription(marker.bound), row);
    }
}

void RowsetWriter::setRowsPerExecution(int32_t rows) {
    destination_.check(SQLSetStmtAttr(destination_.handle(), SQL_ATTR_PARAMSET_SIZE,
                                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows)), 0),
                       "SQLSetStmtAttr");
}

int64_t RowsetWriter::rowCount() {
    SQLLEN count = 0;
    destination_.check(SQLRowCount(destination_.handle(), &count), "SQLRowCount");
    return count;
}

void RowsetWriter::startRowset(int32_t rows) {
    for (int32_t row = 0; row < rows; ++row) {
        outcomes_[static_cast<size_t>(row)] = SQL_PARAM_UNUSED;
        reasons_[static_cast<size_t>(row)].clear();
        pending_[static_cast<size_t>(row)] = true;
    }
}

int32_t RowsetWriter::writtenRows(int32_t rows) const {
    int32_t written = 0;
    for (int32_t row = 0; row < rows; ++row) written += isWrittenStatus(outcomes_[static_cast<size_t>(row)]) ? 1 : 0;
    return written;
}

void RowsetWriter::acceptWritten(int32_t rows, int64_t RoadUse::*road) {
    startRowset(rows);
    std::fill_n(outcomes_.begin(), rows, SQL_PARAM_SUCCESS);
    check_.afterBatch(rows, rows);
    use_.*road += rows;
}

int64_t RowsetWriter::write(std::vector<ColumnBuffer>& buffers, int32_t rows) {
    bindTo(buffers, rows);
    startRowset(rows);
    int64_t affected = 0;
    bool anyCut = false;
    for (int32_t row = 0; row < rows && !anyCut; ++row) anyCut = firstCutColumn(views_, row).has_value();
    // Rows with a value cut short are never sent as they are, and a row set larger than the
    // server takes in one message is not sent in one: their row set goes row by row.
    const bool whole = !anyCut && commits_.carriesManyRows() && fitsOneMessage(0, rows);
    bool written = false, retried = false;
    if (whole && multiRow_) {
        written = writeMultiRow(buffers, rows, affected);
        retried = !written;
    } else if (whole && arraysWhole_ && commits_.undoesByRollback()) {
        written = writeArray(rows, affected);
        retried = !written;
    }
    if (!written) writeRowByRow(rows, affected, retried);
    const int32_t writtenCount = writtenRows(rows);
    check_.afterBatch(rows, writtenCount);
    if (!written) use_.parameterArrays += writtenCount;
    return std::max<int64_t>(affected, writtenCount);
}

bool RowsetWriter::writeTogether(std::span<const PendingRowset> sets, int64_t& affected) {
    if (!multiRow_ || !multiRow_->takesSetsTogether() || !commits_.undoesByRollback()) return false;
    for (const PendingRowset& set : sets) {
        bindTo(*set.buffers, set.rows);
        for (int32_t row = 0; row < set.rows; ++row) {
            if (firstCutColumn(views_, row)) return false;
        }
        if (!fitsOneMessage(0, set.rows)) return false;
    }
    bool written = multiRow_->beginSets();
    for (size_t i = 0; written && i < sets.size(); ++i) {
        bindTo(*sets[i].buffers, sets[i].rows);
        const TimestampTexts::InPlace texts(*timestampTexts_, *sets[i].buffers, stampsAsTexts_);
        written = multiRow_->addSet(*sets[i].buffers, sets[i].rows);
    }
    int64_t count = 0;
    if (written) written = multiRow_->applySets(count);
    int32_t rows = 0;
    for (const PendingRowset& set : sets) rows += set.rows;
    if (!written || !reachedEach(count, rows)) {
        // The sets go again one by one, where the refusal or the row that reached none is found.
        commits_.rollback();
        return false;
    }
    commits_.commit();
    affected += count;
    return true;
}

bool RowsetWriter::writeMultiRow(std::vector<ColumnBuffer>& buffers, int32_t rows, int64_t& affected) {
    bool written = false;
    int64_t count = 0;
    {
        const TimestampTexts::InPlace texts(*timestampTexts_, buffers, stampsAsTexts_);
        written = multiRow_->write(buffers, rows, count);
    }
    if (written && !reachedEach(count, rows)) {
        // The rows go again one by one, which tells the one that reached no row. Where the
        // rollback undoes nothing (commit groups), each UPDATE of a row it reached finds it
        // again, since the keys are not what the UPDATE sets.
        commits_.rollback();
        return false;
    }
    if (written) {
        affected += count;
        std::fill_n(outcomes_.begin(), rows, SQL_PARAM_SUCCESS);
        commits_.commit();
        multiRow_->roadCount(use_) += rows;
        return true;
    }
    QueryObject* statement = multiRow_->lastStatement();
    const std::string failure = statement ? statement->errorText() : destination_.owner().errorText();
    const bool rowsOwnReason = statement ? check_.isRowsOwnReason(*statement) : multiRow_->refusedForRowsOwnReason();
    commits_.rollback();
    if (statement) check_.afterFailedWrite(*statement, failure);
    // A statement refused for no reason of its rows' own would be refused again: the rows
    // go by their own road from now on.
    if (!rowsOwnReason) multiRow_.reset();
    return false;
}

bool RowsetWriter::writeArray(int32_t rows, int64_t& affected) {
    setRowsPerExecution(rows);
    std::fill(driverStatuses_.begin(), driverStatuses_.end(), kNotReported);
    processed_ = 0;
    try {
        execute();
    } catch (const VumoError&) {
        // The whole array is undone, and every row of it goes again alone.
        const std::string failure = destination_.errorText();
        commits_.rollback();
        check_.afterFailedWrite(destination_, failure);
        return false;
    }
    const int64_t count = rowCount();
    if (!reachedEach(count, rows)) {
        // The array's rows go again one by one, which tells the one that reached no row.
        commits_.rollback();
        return false;
    }
    for (int32_t row = 0; row < rows; ++row) {
        const SQLUSMALLINT status = driverStatuses_[static_cast<size_t>(row)];
        outcomes_[static_cast<size_t>(row)] = status == kNotReported ? SQL_PARAM_SUCCESS : status;
    }
    affected += count;
    commits_.commit();
    use_.parameterArrays += writtenRows(rows);
    return true;
}

void RowsetWriter::writeRowByRow(int32_t rows, int64_t& affected, bool retried) {
    // Rows retried after a refused statement are committed one by one, since a refused
    // statement may spoil a whole transaction of the transfer's own (PostgreSQL). Rows that
    // go one by one from the start share one transaction, and so do rows retried where
    // nothing is rolled back: the destination undoes a refused statement alone there.
    const bool commitEachRow = retried && commits_.undoesByRollback();
    setRowsPerExecution(1);
    for (int32_t row = 0; row < rows; ++row) {
        if (!pending_[static_cast<size_t>(row)]) continue;
        SQLUSMALLINT& outcome = outcomes_[static_cast<size_t>(row)];
        std::string& reason = reasons_[static_cast<size_t>(row)];
        if (const std::optional<size_t> cut = firstCutColumn(views_, row)) {
            reason = cutValueMessage(columns_[*cut]);
            destination_.owner().setErrorText(reason);
            check_.afterRefusedValue();
            outcome = SQL_PARAM_ERROR;
            continue;
        }
        if (!fitsOneMessage(row, 1)) {
            const bool written = writeRowInPieces(row, reason);
            if (commitEachRow && written) commits_.commit();
            if (commitEachRow && !written) commits_.rollback();
            affected += written ? 1 : 0;
            outcome = written ? SQL_PARAM_SUCCESS : SQL_PARAM_ERROR;
            continue;
        }
        bindFromRow(row);
        try {
            execute();
        } catch (const VumoError&) {
            reason = destination_.errorText();
            if (commitEachRow) commits_.rollback();
            check_.afterFailedWrite(destination_, reason);
            outcome = SQL_PARAM_ERROR;
            continue;
        }
        const int64_t count = rowCount();
        if (commitEachRow) commits_.commit();
        if (mustReachRow_ && count == 0) {
            reason = noKeyedRowMessage();
            destination_.owner().setErrorText(reason);
            check_.afterRefusedValue();
            outcome = SQL_PARAM_ERROR;
            continue;
        }
        affected += std::max<int64_t>(count, 0);
        outcome = SQL_PARAM_SUCCESS;
    }
    if (!commitEachRow) commits_.commit();
    bindFromRow(0);
}

int64_t RowsetWriter::rowBytes(int32_t row) const {
    int64_t bytes = 0;
    for (const ColumnBuffer* buffer : views_) {
        const SQLLEN length = buffer->indicator(row);
        if (length == SQL_NULL_DATA) continue;
        bytes += buffer->isText() ? std::max<SQLLEN>(length, 0) : static_cast<int64_t>(buffer->elementSize());
    }
    return bytes;
}

// An eighth of the server's limit is left for what a message carries besides the values (the
// statement, each value's length and type).
bool RowsetWriter::fitsOneMessage(int32_t firstRow, int32_t rows) {
    const int64_t limit = destination_.owner().packetLimit();
    if (limit <= 0) return true;
    int64_t bytes = 0;
    for (int32_t row = firstRow; row < firstRow + rows; ++row) bytes += rowBytes(row);
    return bytes <= limit - limit / 8;
}

// A row larger than the server takes in one message goes alone, on a statement of its own, its
// text and binary values sent in pieces: the server takes each value up to its limit and refuses
// a larger one with its reason, the session going on (a message too large would end it). The
// statement is dropped after the row, since the server keeps a refused value's state on it. Only
// MariaDB limits a message, and there each marker takes its value (no moment keys).
bool RowsetWriter::writeRowInPieces(int32_t row, std::string& reason) {
    std::unique_ptr<QueryObject> statement = destination_.owner().newStatement();
    statement->prepare(writeStatement_);
    std::vector<LongColumn> longColumns;
    std::vector<std::optional<std::string_view>> values;
    for (size_t i = 0; i < buffers_->size(); ++i) {
        ColumnBuffer& buffer = timestampTexts_->bound(*buffers_, i, stampsAsTexts_);
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        const SQLLEN length = buffer.indicator(row);
        if (!buffer.isText() || length == SQL_NULL_DATA) {
            statement->bindInputParameter(number, buffer, parameters_[i], row);
            continue;
        }
        const bool binary = buffer.cType() == SQL_C_BINARY;
        longColumns.push_back({0, number, binary ? SQL_LONGVARBINARY : SQL_LONGVARCHAR, static_cast<uint32_t>(length)});
        values.emplace_back(
            std::string_view(static_cast<const char*>(buffer.element(row)), static_cast<size_t>(length)));
    }
    LongDataWriter pieces(*statement, std::move(longColumns));
    if (pieces.writeRowOf(values) == LongDataWriter::Written) return true;
    reason = pieces.message();
    destination_.owner().setErrorText(reason);
    check_.afterFailedWrite(*statement, reason);
    return false;
}

}  // namespace vumo
