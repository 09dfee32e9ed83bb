/*
 * Carries one source row at a time into the destination through buffers bound to both statements,
 * so that a fetch fills what the next execution sends. The buffers are made first, then bound, and
 * the writer is built last, since it replaces some of those bindings with texts. For each fetched
 * row it refuses a cut value, executes, commits or rolls back, reports the outcome to the target
 * check, and hands the row with its status and reason to the log and the record files.
 */
#include "row_writer.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

#include "date_time_text.h"
#include "db_connection.h"
#include "driver_info.h"
#include "moment_keys.h"
#include "odbc/sql_types.h"
#include "plain_insert.h"
#include "query_object.h"
#include "record_files.h"
#include "sql_clauses.h"
#include "sqltext/date_time_ranges.h"
#include "statement_results.h"
#include "transfer_commits.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// What RowWriter::execute() gives for a keyed write that reached no row.
constexpr int32_t kNoRowReached = 1;

}  // namespace

// Null stands for a long column. The pointers lead into buffers, which must not grow or shrink
// while the views are in use.
std::vector<const ColumnBuffer*> SingleRowBinding::bufferViews() const {
    std::vector<const ColumnBuffer*> views;
    views.reserve(buffers.size());
    for (const std::optional<ColumnBuffer>& buffer : buffers) views.push_back(buffer ? &*buffer : nullptr);
    return views;
}

SingleRowBinding singleRowBuffers(const QueryObject& source, std::vector<ColumnDescription> columns) {
    SingleRowBinding binding;
    binding.columns = std::move(columns);
    if (binding.columns.empty()) raiseError(ErrorCode::CannotGetColumnInfo);
    binding.buffers = makeRowBuffers(binding.columns, source.owner().dataTypes());
    return binding;
}

// Three numberings meet here: the source column, the marker in the statement as written, and the
// marker in the statement the destination runs. With order {2, 1}, source column 1 goes to written
// marker 2, and momentKeys, which is asked by an index from 0, turns that into the number to bind.
void bindSingleRows(SingleRowBinding& binding, QueryObject& source, QueryObject& destination,
                    const std::vector<ColumnDescription>& parameters, const std::vector<int>& order,
                    const MomentKeys* momentKeys) {
    const bool db2Source = infoText(source.owner(), SQL_DBMS_NAME).find("DB2") != std::string::npos;
    const std::string destinationDbms = infoText(destination.owner(), SQL_DBMS_NAME);
    for (size_t i = 0; i < binding.columns.size(); ++i) {
        const auto column = static_cast<SQLUSMALLINT>(i + 1);
        const auto written = static_cast<SQLUSMALLINT>(i < order.size() ? order[i] : static_cast<int>(column));
        const SQLUSMALLINT parameter = momentKeys ? momentKeys->number(written - 1U) : written;
        const ColumnDescription& described = binding.columns[i];
        if (!binding.buffers[i]) {
            // A long column gets no binding here; it is only listed with the type it will be sent
            // as, adjusted for a DB2 source first and for the destination after.
            int32_t type = db2Source ? db2SourceLongType(described.sqlType) : described.sqlType;
            type = destinationLongType(type, destinationDbms);
            binding.longColumns.push_back(LongColumn{column, parameter, type, described.columnSize});
            continue;
        }
        source.bindColumn(column, *binding.buffers[i]);
        const bool describedParameter = written >= 1 && written <= parameters.size();
        const BoundParameter bound{parameter, i, describedParameter ? parameters[written - 1] : described};
        // The column stays bound to the source, but its buffer is not bound as a parameter: the
        // range texts take its place, bound by bindRangeTexts().
        if (momentKeys && momentKeys->isRanged(written - 1U)) {
            binding.rangedKeys.push_back({written, i, bound.description});
            continue;
        }
        binding.parameters.push_back(bound);
        destination.bindInputParameter(parameter, *binding.buffers[i], bound.description);
    }
}

std::optional<size_t> firstCutColumn(std::span<const ColumnBuffer* const> buffers, int32_t row) {
    for (size_t i = 0; i < buffers.size(); ++i) {
        if (buffers[i] && buffers[i]->indicator(row) != SQL_NULL_DATA && buffers[i]->truncated(row)) return i;
    }
    return std::nullopt;
}

std::string cutValueMessage(const ColumnDescription& column) {
    return "A value of column " + column.name + " is longer than the " + std::to_string(column.columnSize) +
           " characters its source reports; the row was not written.";
}

bool mustReachRow(const DbConnection& destination, std::string_view writeStatement) {
    if (!isKeyedWrite(writeStatement)) return false;
    return !destination.isMariaDbDriver() || startsWithKeyword(writeStatement, "DELETE");
}

std::string noKeyedRowMessage() { return "The destination holds no row of this row's key; nothing was written."; }

// The statement with ranges is kept for preparing again, while the target check and mustReachRow()
// are given the statement as written. Without a ranged key momentKeys_ is null, which turns the
// range steps off.
RowWriter::RowWriter(QueryObject& source, QueryObject& destination, const std::string& writeStatement,
                     TransferCommits& commits, SingleRowBinding& binding, MomentKeys* momentKeys)
    : destination_(destination),
      writeStatement_(momentKeys && momentKeys->any() ? momentKeys->statement() : writeStatement),
      commits_(commits),
      binding_(binding),
      momentKeys_(momentKeys && momentKeys->any() ? momentKeys : nullptr),
      views_(binding.bufferViews()),
      check_(destination.owner(), writeStatement),
      mustReachRow_(mustReachRow(destination.owner(), writeStatement)) {
    bindTimestampTexts();
    bindRangeTexts();
    if (binding.longColumns.empty()) return;
    // Asked once, here: a record file opened later does not make this writer hold long values.
    const std::vector<bool> recorded = recordedColumns(binding.columns);
    for (const LongColumn& column : binding.longColumns)
        holdsLongValues_ = holdsLongValues_ || recorded[column.column - 1];
    longData_.emplace(source, destination, binding.longColumns, holdsLongValues_);
}

std::vector<std::optional<LongValue>> RowWriter::heldLongValues() const {
    std::vector<std::optional<LongValue>> values(binding_.columns.size());
    if (!holdsLongValues_) return values;
    // Held values are numbered among the long columns, the result by source column: long columns 2
    // and 5 are k 0 and 1 and fill entries 1 and 4.
    for (size_t k = 0; k < binding_.longColumns.size(); ++k) {
        const LongColumn& column = binding_.longColumns[k];
        values[column.column - 1] = LongValue{longData_->heldValue(k), odbc::isBinaryLongType(column.sqlType)};
    }
    return values;
}

// The SQLite3 ODBC driver writes a timestamp structure with three digits of fraction always:
// into SQLite the row's timestamps go as texts of the program's one form instead.
void RowWriter::bindTimestampTexts() {
    if (!destination_.owner().isSqliteDriver()) return;
    for (const BoundParameter& parameter : binding_.parameters) {
        if (binding_.buffers[parameter.column]->cType() == SQL_C_TIMESTAMP)
            timestampTexts_.push_back({&parameter, ColumnBuffer(1, kTimestampTextWidth + 1, SQL_VARCHAR)});
    }
    // Bound only once the vector is complete, because growing it can move its elements while the
    // driver keeps the addresses it was given. These bindings replace the ones bindSingleRows()
    // made for the same numbers.
    for (TimestampText& stamp : timestampTexts_)
        destination_.bindInputParameter(stamp.parameter->number, stamp.text, stamp.parameter->description);
}

void RowWriter::fillTimestampTexts() {
    for (TimestampText& stamp : timestampTexts_) {
        const ColumnBuffer& stamps = *binding_.buffers[stamp.parameter->column];
        if (stamps.indicator(0) == SQL_NULL_DATA) {
            stamp.text.indicator(0) = SQL_NULL_DATA;
            continue;
        }
        const std::string text = odbc::dateTimeText(*static_cast<const SQL_TIMESTAMP_STRUCT*>(stamps.element(0)));
        const size_t length = std::min<size_t>(text.size(), kTimestampTextWidth);
        std::memcpy(stamp.text.element(0), text.data(), length);
        static_cast<char*>(stamp.text.element(0))[length] = '\0';
        // The indicator carries the length without the terminator, for which the buffer has one
        // byte more than kTimestampTextWidth.
        stamp.text.indicator(0) = static_cast<SQLLEN>(length);
    }
}

void RowWriter::bindRangeTexts() {
    if (!momentKeys_) return;
    for (const BoundParameter& key : binding_.rangedKeys)
        for (size_t bound = 0; bound < sqltext::kBoundRangeTexts; ++bound) {
            const int b = static_cast<int>(bound);
            destination_.bindInputParameter(momentKeys_->number(key.number - 1U, b),
                                            momentKeys_->texts(key.number - 1U, b), MomentKeys::textDescription(b));
        }
}

void RowWriter::fillRangeTexts() {
    if (!momentKeys_) return;
    momentKeys_->fill(
        [this](size_t value) -> const ColumnBuffer& {
            // fill() asks by marker index from 0, while the keys are numbered from 1: value 2
            // finds the key whose number is 3.
            const auto key = std::find_if(binding_.rangedKeys.begin(), binding_.rangedKeys.end(),
                                          [value](const BoundParameter& k) { return k.number - 1U == value; });
            return *binding_.buffers[key->column];
        },
        1);
}

// MariaDB keeps a refused long value's state on the server's statement (a value over its limit
// refuses every later row too): the statement is prepared afresh, its parameters bound again.
void RowWriter::renewStatement() {
    destination_.prepare(writeStatement_);
    for (const BoundParameter& parameter : binding_.parameters)
        destination_.bindInputParameter(parameter.number, *binding_.buffers[parameter.column], parameter.description);
    // The texts are bound after the plain buffers, as at the start, because the last binding of a
    // parameter number is the one that counts.
    for (TimestampText& stamp : timestampTexts_)
        destination_.bindInputParameter(stamp.parameter->number, stamp.text, stamp.parameter->description);
    bindRangeTexts();
}

// The SQLite driver keeps the length a binary parameter had at its first execution: binding
// it again makes it take the current one.
void RowWriter::rebindBinaryParameters() {
    if (destination_.owner().bindsBinaryParameterArraysWhole()) return;
    for (const BoundParameter& parameter : binding_.parameters) {
        ColumnBuffer& buffer = *binding_.buffers[parameter.column];
        if (buffer.typeTag() == -2 || buffer.typeTag() == -3)
            destination_.bindInputParameter(parameter.number, buffer, parameter.description);
    }
}

int32_t RowWriter::execute() {
    rebindBinaryParameters();
    fillTimestampTexts();
    fillRangeTexts();
    if (!longData_) {
        const int32_t affected = executePrepared(destination_);
        // A keyed DELETE that affects 0 rows gives 1 here; 0 rows for a statement that need not
        // reach one gives 0, just as 3 rows would. Any other negative count gives -1.
        const bool noRow = affected == 0 || affected == codeValue(ErrorCode::NoData);
        if (noRow && mustReachRow_) return kNoRowReached;
        return affected >= 0 || noRow ? 0 : -1;
    }
    const LongDataWriter::Result result = longData_->writeRow();
    if (result != LongDataWriter::Written) destination_.owner().setErrorText(longData_->message());
    if (result == LongDataWriter::Written && mustReachRow_) {
        // Starts at -1, which is also what ODBC gives when the count is not known; only an exact 0
        // is read as no row reached.
        SQLLEN count = -1;
        destination_.check(SQLRowCount(destination_.handle(), &count), "SQLRowCount");
        if (count == 0) return kNoRowReached;
    }
    return result;
}

// The last step of each refusal in write(): the check has by then been told what kind of refusal
// it was, and now gets one row tried and none written.
SQLUSMALLINT RowWriter::refused(std::string reason) {
    reason_ = std::move(reason);
    check_.afterBatch(1, 0);
    return SQL_PARAM_ERROR;
}

SQLUSMALLINT RowWriter::write() {
    // writeAndRecord() passes the reason on for written rows too, so the text of an earlier
    // refusal must go first.
    reason_.clear();
    // Checked before the execution, so there is nothing to commit or roll back.
    if (const std::optional<size_t> cut = firstCutColumn(views_, 0)) {
        const std::string message = cutValueMessage(binding_.columns[*cut]);
        destination_.owner().setErrorText(message);
        check_.afterRefusedValue();
        return refused(message);
    }
    const int32_t executed = execute();
    if (executed == 0) {
        commits_.commit();
        check_.afterBatch(1, 1);
        return SQL_PARAM_SUCCESS;
    }
    if (executed == kNoRowReached) {
        // nothing to undo; the row is the target's own matter, not the statement's
        commits_.commit();
        check_.afterRefusedValue();
        destination_.owner().setErrorText(noKeyedRowMessage());
        return refused(noKeyedRowMessage());
    }
    // Copied before the rollback, so that the reason recorded is the write's own, whatever text
    // the rollback leaves on the connection.
    const std::string failure = longData_ ? longData_->message() : destination_.errorText();
    commits_.rollback();
    check_.afterFailedWrite(destination_, failure);
    if (longData_ && destination_.owner().isMariaDbDriver()) renewStatement();
    return refused(failure);
}

void RowWriter::writeAndRecord(int32_t& okCount, int32_t& badCount) {
    // If write() raises, the row is neither counted nor recorded.
    const SQLUSMALLINT status = write();
    (isWrittenStatus(status) ? okCount : badCount) += 1;
    const std::vector<std::optional<LongValue>> longValues = heldLongValues();
    // The batch only points at locals and members, so it is good for this call alone.
    recordBatch(RowBatch{std::span<const SQLUSMALLINT>(&status, 1), views_, binding_.columns, longValues,
                         std::span<const std::string>(&reason_, 1)});
}

}  // namespace vumo
