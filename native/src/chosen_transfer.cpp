#include "chosen_transfer.h"

#include <sqlext.h>

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_set>

#include "bulk_writer.h"
#include "db_connection.h"
#include "gathered_rows.h"
#include "key_set_read.h"
#include "progress_notifier.h"
#include "query_object.h"
#include "reading_beside_writes.h"
#include "record_files.h"
#include "source_count.h"
#include "statement_results.h"
#include "transfer_roads.h"
#include "vumo_error.h"

namespace vumo {
namespace {

// The control rows, fetched in sets: each row's values are the source statement's parameters.
class ControlKeys {
public:
    ControlKeys(QueryObject& control, int32_t rowsPerFetch)
        : control_(control), statuses_(static_cast<size_t>(rowsPerFetch)) {
        control_.setRowArrayMode(rowsPerFetch, statuses_.data(), &fetched_);
    }

    // Describes and binds the control result after it was executed.
    void bind(int32_t rowsPerFetch) {
        columns_ = control_.describeResultColumns();
        if (columns_.empty()) raiseError(ErrorCode::CannotGetColumnInfo);
        buffers_ = makeColumnBuffers(rowsPerFetch, columns_, control_.owner().dataTypes());
        for (size_t i = 0; i < buffers_.size(); ++i) control_.bindColumn(static_cast<SQLUSMALLINT>(i + 1), buffers_[i]);
    }

    // The number of control rows of the next set; 0 at the end.
    int32_t fetch() { return control_.fetch() == SQL_NO_DATA ? 0 : static_cast<int32_t>(fetched_); }

    size_t width() const { return buffers_.size(); }

    // Whether every control value is an integer: two of them that differ never meet the same
    // row of a condition "column = ?", whatever the column's type and collation.
    bool holdsIntegersOnly() const {
        return std::all_of(buffers_.begin(), buffers_.end(), [](const ColumnBuffer& buffer) {
            const SQLSMALLINT type = buffer.cType();
            return type == SQL_C_STINYINT || type == SQL_C_SSHORT || type == SQL_C_SLONG || type == SQL_C_SBIGINT;
        });
    }

    // For each of the first rows rows, whether it holds the values of an earlier one.
    std::vector<bool> repeats(int32_t rows) const {
        std::vector<bool> repeated(static_cast<size_t>(rows));
        std::unordered_set<std::string> seen;
        for (int32_t row = 0; row < rows; ++row) {
            std::string values;
            for (const ColumnBuffer& buffer : buffers_) {
                const SQLLEN indicator = buffer.indicator(row);
                values.append(reinterpret_cast<const char*>(&indicator), sizeof indicator);
                if (indicator != SQL_NULL_DATA)
                    values.append(static_cast<const char*>(buffer.element(row)), buffer.elementSize());
            }
            repeated[static_cast<size_t>(row)] = !seen.insert(std::move(values)).second;
        }
        return repeated;
    }

    // Makes row of the set the source statement's parameters.
    void bindAsParameters(QueryObject& source, int32_t row) {
        for (size_t i = 0; i < buffers_.size(); ++i)
            source.bindInputParameter(static_cast<SQLUSMALLINT>(i + 1), buffers_[i], columns_[i], row);
    }

    // Makes rows 0 to keys - 1 the parameters of a statement that takes them copies times
    // over, row after row. The last marker is bound first: the drivers grow their table of
    // markers to the highest number bound so far, one reallocation per new number.
    void bindAsSetParameters(QueryObject& statement, int32_t keys, int32_t copies) {
        const size_t width = buffers_.size();
        for (int32_t copy = copies - 1; copy >= 0; --copy) {
            for (int32_t row = keys - 1; row >= 0; --row) {
                const size_t first =
                    (static_cast<size_t>(copy) * static_cast<size_t>(keys) + static_cast<size_t>(row)) * width;
                for (size_t i = width; i-- > 0;)
                    statement.bindInputParameter(static_cast<SQLUSMALLINT>(first + i + 1), buffers_[i], columns_[i],
                                                 row);
            }
        }
    }

private:
    QueryObject& control_;
    std::vector<SQLUSMALLINT> statuses_;
    SQLULEN fetched_ = 0;
    std::vector<ColumnDescription> columns_;
    std::vector<ColumnBuffer> buffers_;
};

// What reading a set of control rows does for each of them.
struct KeySetSteps {
    std::function<void()> reached;               // once per control row, in order, as the rows reach it
    std::function<void()> took;                  // a row was gathered for the control row reached last
    std::function<void(int32_t row)> readAlone;  // reads control row row's source row by itself
};

// The source rows of control rows 0 to keys - 1 by one statement, in control order; the first
// row of each control row is gathered, further ones are passed over. A control row that got
// no row is read alone afterwards (its row may also be one that an earlier control row took);
// a statement that the source refuses leaves every control row to be read alone. A join with
// the control values hands a row also to the control rows that repeat an earlier one's
// values: those rows are passed over, as the CASEs give each row to the first control row.
void readKeySet(KeySetRead& read, int32_t keys, size_t columns, GatheredRows& gathered, const KeySetSteps& steps,
                const ControlKeys& control) {
    QueryObject* statement = read.execute(keys);
    if (!statement) {
        for (int32_t row = 0; row < keys; ++row) {
            steps.reached();
            steps.readAlone(row);
        }
        return;
    }
    std::vector<bool> found(static_cast<size_t>(keys));
    const std::vector<bool> passedOver =
        read.joinsValues() ? control.repeats(keys) : std::vector<bool>(static_cast<size_t>(keys));
    int32_t next = 0;
    while (statement->fetch() != SQL_NO_DATA) {
        gathered.addCurrentRow(*statement);
        const int32_t key = KeySetRead::keyOfCurrentRow(*statement, columns);
        if (key < next || key >= keys || passedOver[static_cast<size_t>(key)]) {
            gathered.dropLastRow();
            continue;
        }
        for (; next <= key; ++next) steps.reached();
        found[static_cast<size_t>(key)] = true;
        steps.took();
    }
    SQLFreeStmt(statement->handle(), SQL_CLOSE);
    for (; next < keys; ++next) steps.reached();
    for (int32_t row = 0; row < keys; ++row) {
        if (!found[static_cast<size_t>(row)]) steps.readAlone(row);
    }
}

}  // namespace

int32_t chosenTransfer(const ChosenTransferRequest& request) {
    const TransferRequest& transfer = request.transfer;
    const std::optional<int32_t> counted = countSourceRows(request.control, request.controlStatement);
    if (counted && *counted == 0) return 0;
    transfer.okCount = 0;
    transfer.badCount = 0;
    lastRoadUse() = {};
    const TransferProgress progress(counted.value_or(0));

    std::unique_ptr<QueryObject> source = transfer.reader.newStatement();
    std::unique_ptr<QueryObject> destination = transfer.writer.newStatement();
    std::unique_ptr<QueryObject> control = request.control.newStatement();
    // The source is read for a set of control rows at once where its statement allows it.
    std::optional<KeySetStatement> setStatement;
    if (request.control.canFetchRowArrays()) setStatement = KeySetStatement::parse(transfer.readStatement);
    const int32_t keysPerFetch = request.control.canFetchRowArrays()
                                     ? std::min({counted.value_or(kTransferBatchRows), kTransferBatchRows,
                                                 setStatement ? setStatement->keysPerStatement() : kTransferBatchRows})
                                     : 1;
    ControlKeys keys(*control, keysPerFetch);
    prepareReadBesideWrites(*control, transfer.writer);
    prepareReadBesideWrites(*source, transfer.writer);
    if (control->execDirectCommitted(request.controlStatement) < 0) raiseError(ErrorCode::SqlError);
    source->prepare(transfer.readStatement);
    std::vector<ColumnDescription> columns = source->describeResultColumns();
    if (columns.empty()) raiseError(ErrorCode::CannotGetColumnInfo);
    checkWriteAgainstSource(transfer.writeStatement, columns, transfer.reader.dataTypes());
    std::vector<ColumnDescription> parameters = destination->describeWriteParameters(transfer.writeStatement);
    keys.bind(keysPerFetch);
    describeBlobsAsLong(*source, columns);
    // A statement refused inside a transaction would end it on some servers: a source in one
    // is read one control row at a time. The SQLite3 ODBC driver took several times longer over
    // a set's chain of composite conditions than over its keys one by one, so there only sets
    // read by an IN list are used.
    std::unique_ptr<KeySetRead> setRead;
    if (setStatement && setStatement->markers() == keys.width() && transfer.reader.autocommit() &&
        (setStatement->readsByList() || !transfer.reader.isSqliteDriver()))
        setRead = std::make_unique<KeySetRead>(
            std::move(*setStatement), transfer.reader, transfer.writer,
            [&keys](QueryObject& statement, int32_t rows, int32_t copies) {
                keys.bindAsSetParameters(statement, rows, copies);
            },
            transfer.reader.isSqliteDriver() && roadSettings().keyValuesJoin && keys.holdsIntegersOnly());

    // The control cursor stays open for the whole transfer; the source's for one set of keys.
    GatheredRows gathered(columns, transfer.reader.dataTypes(), kTransferBatchRows);
    BulkWriter bulk(
        transfer, std::move(destination), std::move(parameters), columns, gathered.shape(), kTransferBatchRows,
        !counted || *counted > kTransferBatchRows,
        readsOnDestination(request.control, transfer.writer) || readsOnDestination(transfer.reader, transfer.writer));
    writeRecordHeaders(columns);
    progress.start();
    int32_t handled = 0;
    int64_t foundBySets = 0;
    // A row gathered for a control row: counted, and written once a row set is full.
    auto took = [&] {
        progress.advance(++handled);
        gathered.sendTo(bulk.sink());
    };
    // A control row's source row, read by the statement alone: false when it finds none.
    auto readAlone = [&](int32_t row) {
        keys.bindAsParameters(*source, row);
        // A control row whose source query fails or finds no row is passed over.
        const bool found = executePrepared(*source) >= 0 && source->fetch() != SQL_NO_DATA;
        if (found) gathered.addCurrentRow(*source);
        SQLFreeStmt(source->handle(), SQL_CLOSE);
        if (found) took();
    };
    for (int32_t fetched = keys.fetch(); fetched > 0; fetched = keys.fetch()) {
        if (setRead) {
            readKeySet(*setRead, fetched, columns.size(), gathered,
                       {[&] { stopWhenCancelled(transfer.writer); },
                        [&] {
                            ++foundBySets;
                            took();
                        },
                        readAlone},
                       keys);
            continue;
        }
        for (int32_t row = 0; row < fetched; ++row) {
            stopWhenCancelled(transfer.writer);
            readAlone(row);
        }
    }
    gathered.sendTo(bulk.sink(), true);
    bulk.finish();
    lastRoadUse().foundBySets = foundBySets;
    if (setRead && setRead->joinsValues()) lastRoadUse().foundByValuesJoin = foundBySets;
    writeRecordFooters();
    progress.finish();
    return handled;
}

}  // namespace vumo
