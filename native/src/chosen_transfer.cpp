#include "chosen_transfer.h"

#include <sqlext.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "bulk_writer.h"
#include "db_connection.h"
#include "gathered_rows.h"
#include "key_set_read.h"
#include "moment_keys.h"
#include "progress_notifier.h"
#include "query_object.h"
#include "reading_beside_writes.h"
#include "record_files.h"
#include "source_count.h"
#include "sqltext/date_time_ranges.h"
#include "statement_results.h"
#include "transfer_roads.h"
#include "transfer_source_columns.h"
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

    // Whether control column i holds dates or timestamps.
    bool holdsMoment(size_t i) const {
        return i < buffers_.size() && MomentKeys::holdsMoment(buffers_[i], columns_[i]);
    }

    // Writes the texts of the ranges of the set's first rows rows.
    void fillRanges(MomentKeys& moments, int32_t rows) const {
        moments.fill([this](size_t i) -> const ColumnBuffer& { return buffers_[i]; }, rows);
    }

    // Makes row of the set the source statement's parameters: each value, or the texts of its
    // range where the statement compares it as a range.
    void bindAsParameters(QueryObject& source, int32_t row, MomentKeys& moments) {
        for (size_t i = 0; i < buffers_.size(); ++i) {
            if (!moments.isRanged(i)) {
                source.bindInputParameter(moments.number(i), buffers_[i], columns_[i], row);
                continue;
            }
            for (size_t bound = 0; bound < sqltext::kBoundRangeTexts; ++bound) {
                const int b = static_cast<int>(bound);
                source.bindInputParameter(moments.number(i, b), moments.texts(i, b), MomentKeys::textDescription(b),
                                          row);
            }
        }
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

// The number of control rows fetched, and so of source rows read, at once: one where the
// control's driver cannot fetch row arrays, else a row set, no more than the rows counted nor
// than one statement of the set reads.
int32_t keysPerFetchFor(const ChosenTransferRequest& request, std::optional<int32_t> counted,
                        const std::optional<KeySetStatement>& setStatement) {
    if (!request.control.canFetchRowArrays()) return 1;
    return std::min({counted.value_or(kTransferBatchRows), kTransferBatchRows,
                     setStatement ? setStatement->keysPerStatement() : kTransferBatchRows});
}

// One run of the chosen-data transfer: the control rows fetched in sets, the source row of
// each gathered and the gathered rows written in row sets. The control cursor stays open for
// the whole transfer; the source's for one set of keys.
class ChosenRun {
public:
    ChosenRun(const ChosenTransferRequest& request, std::optional<int32_t> counted)
        : request_(request),
          transfer_(request.transfer),
          counted_(counted),
          progress_(counted.value_or(0)),
          source_(transfer_.reader.newStatement()),
          destination_(transfer_.writer.newStatement()),
          control_(request.control.newStatement()),
          setStatement_(request.control.canFetchRowArrays() ? KeySetStatement::parse(transfer_.readStatement)
                                                            : std::nullopt),
          keysPerFetch_(keysPerFetchFor(request, counted, setStatement_)),
          keys_(*control_, keysPerFetch_) {
        prepareStatements();
        setRead_ = openSetRead();
        gathered_.emplace(columns_, transfer_.reader.dataTypes(), kTransferBatchRows);
        bulk_.emplace(transfer_, std::move(destination_), std::move(parameters_), columns_, gathered_->shape(),
                      kTransferBatchRows, !counted_ || *counted_ > kTransferBatchRows, readsBesideWrites());
    }

    // Reads the source row of every control row and writes them; the control rows handled.
    int32_t run() {
        writeRecordHeaders(columns_);
        progress_.start();
        for (int32_t fetched = keys_.fetch(); fetched > 0; fetched = keys_.fetch()) {
            if (setRead_)
                readBySetStatement(fetched);
            else
                readOneByOne(fetched);
        }
        gathered_->sendTo(bulk_->sink(), true);
        bulk_->finish();
        recordRoadUse();
        writeRecordFooters();
        progress_.finish();
        return handled_;
    }

private:
    // Runs the control statement and prepares and describes the source and destination.
    void prepareStatements() {
        prepareReadBesideWrites(*control_, transfer_.writer);
        prepareReadBesideWrites(*source_, transfer_.writer);
        if (control_->execDirectCommitted(request_.controlStatement) < 0) raiseError(ErrorCode::SqlError);
        keys_.bind(keysPerFetch_);
        // a date-time key of a SQLite source is found by the range of its moment's texts
        moments_.emplace(
            transfer_.reader, transfer_.readStatement, [this](size_t i) { return keys_.holdsMoment(i); },
            keysPerFetch_);
        source_->prepare(moments_->statement());
        columns_ = source_->describeResultColumns();
        if (columns_.empty()) raiseError(ErrorCode::CannotGetColumnInfo);
        checkWriteAgainstSource(transfer_.writeStatement, columns_, transfer_.reader.dataTypes());
        parameters_ = destination_->describeWriteParameters(transfer_.writeStatement);
        describeTransferSource(transfer_.reader, *source_, moments_->statement(), columns_);
    }

    // The reading of a set of control rows by one statement, where it serves. A statement
    // refused inside a transaction would end it on some servers: a source in one is read one
    // control row at a time. The SQLite3 ODBC driver took several times longer over a set's
    // chain of composite conditions than over its keys one by one, so there only sets read by
    // an IN list are used.
    std::unique_ptr<KeySetRead> openSetRead() {
        if (!setStatement_ || moments_->any() || setStatement_->markers() != keys_.width() ||
            !transfer_.reader.autocommit() || (!setStatement_->readsByList() && transfer_.reader.isSqliteDriver()))
            return nullptr;
        const bool joinValues =
            transfer_.reader.isSqliteDriver() && request_.roads.keyValuesJoin && keys_.holdsIntegersOnly();
        return std::make_unique<KeySetRead>(
            std::move(*setStatement_), transfer_.reader, transfer_.writer,
            [this](QueryObject& statement, int32_t rows, int32_t copies) {
                keys_.bindAsSetParameters(statement, rows, copies);
            },
            joinValues);
    }

    bool readsBesideWrites() const {
        return readsOnDestination(request_.control, transfer_.writer) ||
               readsOnDestination(transfer_.reader, transfer_.writer);
    }

    void readBySetStatement(int32_t fetched) {
        readKeySet(*setRead_, fetched, columns_.size(), *gathered_,
                   {[this] { stopWhenCancelled(transfer_.writer); },
                    [this] {
                        ++foundBySets_;
                        tookRow();
                    },
                    [this](int32_t row) { readAlone(row); }},
                   keys_);
    }

    void readOneByOne(int32_t fetched) {
        keys_.fillRanges(*moments_, fetched);
        for (int32_t row = 0; row < fetched; ++row) {
            stopWhenCancelled(transfer_.writer);
            readAlone(row);
        }
    }

    // A control row's source row, read by the statement alone. A control row whose source
    // query fails or finds no row is passed over.
    void readAlone(int32_t row) {
        keys_.bindAsParameters(*source_, row, *moments_);
        const bool found = executePrepared(*source_) >= 0 && source_->fetch() != SQL_NO_DATA;
        if (found) gathered_->addCurrentRow(*source_);
        SQLFreeStmt(source_->handle(), SQL_CLOSE);
        if (found) tookRow();
    }

    // A row gathered for a control row: counted, and written once a row set is full.
    void tookRow() {
        progress_.advance(++handled_);
        gathered_->sendTo(bulk_->sink());
    }

    void recordRoadUse() const {
        lastRoadUse().foundBySets = foundBySets_;
        if (setRead_ && setRead_->joinsValues()) lastRoadUse().foundByValuesJoin = foundBySets_;
    }

    const ChosenTransferRequest& request_;
    const TransferRequest& transfer_;
    const std::optional<int32_t> counted_;
    const TransferProgress progress_;
    std::unique_ptr<QueryObject> source_;
    std::unique_ptr<QueryObject> destination_;  // handed to the writer once described
    std::unique_ptr<QueryObject> control_;
    // The source is read for a set of control rows at once where its statement allows it.
    std::optional<KeySetStatement> setStatement_;
    const int32_t keysPerFetch_;
    ControlKeys keys_;
    std::optional<MomentKeys> moments_;
    std::vector<ColumnDescription> columns_;
    std::vector<ColumnDescription> parameters_;
    std::unique_ptr<KeySetRead> setRead_;
    std::optional<GatheredRows> gathered_;
    std::optional<BulkWriter> bulk_;
    int32_t handled_ = 0;
    int64_t foundBySets_ = 0;
};

}  // namespace

int32_t chosenTransfer(const ChosenTransferRequest& request) {
    const std::optional<int32_t> counted = countSourceRows(request.control, request.controlStatement);
    if (counted && *counted == 0) return 0;
    request.transfer.okCount = 0;
    request.transfer.badCount = 0;
    lastRoadUse() = {};
    return ChosenRun(request, counted).run();
}

}  // namespace vumo
