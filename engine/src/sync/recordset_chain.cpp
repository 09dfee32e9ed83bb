/*
 * Walks the query rows that belong to a table of keys by running one parameterized command again
 * and again with new values. Opening learns the columns of both sides, separates constant keys
 * from varying ones, opens a cursor over the key rows and builds the command; from then on
 * fetchNextBatch alone moves the chain forward. The marks in conditionText, the parameters in
 * makeCommand and the values in fetchNextBatch must keep one order: constant keys first, then the
 * varying ones, each group in key column order.
 */
#include "sync/recordset_chain.h"

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/forward_cursor.h"
#include "ado/recordset.h"
#include "storage/result_helpers.h"
#include "sync/side_reading.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_lists.h"
#include "zelk/text_values.h"

namespace zelk {
namespace {

using automation::Variant;

// The chain's condition goes after the query's own, or is the query's condition.
std::string joinCondition(const std::string& query, const std::string& condition) {
    // The search is for this exact text, in capitals with a blank on each side. The condition
    // lands at the very end, so the query must not carry an ORDER BY of its own; that belongs in
    // orders.results.
    return query + (query.find(" WHERE ") == std::string::npos ? " WHERE " : " AND ") + condition;
}

}  // namespace

// Defined here, like the destructor, because the header only declares ado::ForwardCursor and the
// unique_ptr to it needs the complete type.
RecordsetChain::RecordsetChain() = default;

// The caller shares current_ with the chain, so the rows it was given are meant to be read only
// while the chain lives.
RecordsetChain::~RecordsetChain() { releaseChain(); }

std::shared_ptr<ado::Recordset> RecordsetChain::OpenRecordset(std::string& query, const std::string& keyTable,
                                                              const std::shared_ptr<ado::Connection>& keyConnection,
                                                              const std::shared_ptr<ado::Connection>& connection,
                                                              std::int32_t single, const Orders& orders) {
    batchSize_ = single > 0 ? 1 : kBatchSize;
    keyConnection_ = keyConnection;
    connection_ = connection;
    try {
        prepareChain(query, keyTable, orders);
        // False after some executions means that every batch came back empty; the last empty
        // result is then returned, and the caller still has its fields.
        if (!fetchNextBatch() && executions_ == 0) return nullptr;  // the key table has no rows
        return current_;
    } catch (...) {  // any failure is raised again after this
        releaseChain();
        ReRaiseError();
    }
}

void RecordsetChain::MakeRecordsetMoveNext(std::shared_ptr<ado::Recordset>& rows) {
    if (!rows || rows->eof()) return;
    rows->moveNext();
    if (!rows->eof()) return;
    try {
        fetchNextBatch();
    } catch (...) {  // any failure is raised again after this
        releaseChain();
        ReRaiseError();
    }
    // Whatever fetchNextBatch answered, current_ is the last result executed: either new rows or a
    // result at its end. A further batch closes the recordset the caller was walking, so its
    // pointer has to be replaced.
    if (current_) rows = current_;
}

// The steps build on each other: key columns are read before they are paired with query fields,
// and the constant ones are found before the cursor, the condition and the command, which treat
// them apart.
void RecordsetChain::prepareChain(std::string& query, const std::string& keyTable, const Orders& orders) {
    readKeyColumns(keyTable);
    {
        const std::string described =
            query.find(" WHERE ") == std::string::npos ? query + " WHERE 1=2" : query + " AND (1=2)";
        const OpenRowset shape(connection_->execute(described));
        queryFields_ = FieldInfosOf(*shape);
    }
    if (queryFields_.size() < keys_.size())
        RaiseTextError("The chained query gives fewer columns than the key table " + keyTable + " has keys.");
    // Keys and query columns are paired by position, not by name: for a key table (K1, K2) and a
    // query giving A, B, C, K1 goes with A and K2 with B, while C is plain data.
    for (std::size_t i = 0; i < keys_.size(); ++i) keys_[i].queryField = queryFields_[i];
    findConstantColumns(keyTable);

    std::vector<std::string> varying;
    for (const KeyColumn& key : keys_)
        if (!key.constant) varying.push_back(key.keyName);
    // With every key constant no cursor is opened, and fetchNextBatch runs the command once
    // without one. orders.keyRows follows the table name directly, so it has to begin with a
    // blank.
    if (!varying.empty()) {
        keyRows_ = keyConnection_->openForwardCursor("SELECT " + FillListTemplate("$1", varying, ", ") + " FROM " +
                                                     keyTable + orders.keyRows);
        keyRowsLeft_ = true;
    }
    query = joinCondition(query, conditionText()) + orders.results;
    makeCommand(query);
}

void RecordsetChain::readKeyColumns(const std::string& keyTable) {
    const OpenRowset shape(keyConnection_->execute("SELECT * FROM " + keyTable + " WHERE 1=2"));
    if (shape->fields().count() > kMaxKeyColumns)
        RaiseTextError("The key table " + keyTable + " has more than " + std::to_string(kMaxKeyColumns) + " columns.");
    keys_.clear();
    for (auto& field : shape->fields()) keys_.push_back({field.name(), {}, false, {}});
}

// A column whose smallest and largest value are the same holds one value: a fixed condition.
void RecordsetChain::findConstantColumns(const std::string& keyTable) {
    // One statement fetches all the extremes, two result columns per key: key 0 has fields 0 and
    // 1, key 2 has fields 4 and 5.
    std::vector<std::string> extremes;
    for (const KeyColumn& key : keys_) extremes.push_back("min(" + key.keyName + "), max(" + key.keyName + ")");
    const OpenRowset range(
        keyConnection_->execute("SELECT " + FillListTemplate("$1", extremes, ", ") + " FROM " + keyTable));
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const Variant smallest = range->fields()[2 * i].value();
        // The minimum is Null when the table is empty or the column holds only Nulls, and such a
        // key stays varying. An empty key table therefore ends as a cursor without rows, which is
        // how OpenRecordset comes to return nullptr.
        keys_[i].constant = !smallest.isNull() && smallest == range->fields()[2 * i + 1].value();
        keys_[i].fixedValue = smallest;
    }
}

// The fixed values, in key order: the first parameters of every execution.
std::vector<Variant> RecordsetChain::fixedValues() const {
    std::vector<Variant> values;
    for (const KeyColumn& key : keys_)
        if (key.constant) values.push_back(key.fixedValue);
    return values;
}

std::size_t RecordsetChain::varyingCount() const {
    std::size_t count = 0;
    for (const KeyColumn& key : keys_) count += key.constant ? 0 : 1;
    return count;
}

// With B constant, A and C varying and a batch size of 10, the text is (B=? ) AND (A=? ) AND (C IN
// (...)) with ten marks in the list.
std::string RecordsetChain::conditionText() const {
    std::vector<std::string> parts;
    for (const KeyColumn& key : keys_)
        if (key.constant) parts.push_back("(" + key.queryField.name + "=? )");
    std::size_t varying = 0;
    const std::size_t last = varyingCount();
    for (const KeyColumn& key : keys_) {
        if (key.constant) continue;
        // The count starts at 1, so only the last varying key fails the test: of two keys, 1 < 2
        // gives "=" and 2 < 2 gives IN. A single varying key goes straight to IN.
        if (++varying < last)
            parts.push_back("(" + key.queryField.name + "=? )");
        else
            parts.push_back("(" + key.queryField.name + " IN (" + ParameterMarks(static_cast<std::size_t>(batchSize_)) +
                            "))");
    }
    return parts.empty() ? "(1=1)" : FillListTemplate("$1", parts, " AND ");
}

// Appends one parameter per mark, typed and sized like the query's column rather than the key
// table's. One constant key, two varying ones and a batch size of 10 make 1 + 1 + 10 = 12
// parameters.
void RecordsetChain::makeCommand(const std::string& statement) {
    command_ = ado::Command::create();
    command_->setActiveConnection(connection_);
    command_->setCommandText(statement);
    command_->setCommandType(ado::adCmdText);
    for (const KeyColumn& key : keys_)
        if (key.constant)
            command_->parameters().append(command_->createParameter(key.queryField.name, key.queryField.type,
                                                                    ado::adParamInput, key.queryField.definedSize));
    std::size_t varying = 0;
    const std::size_t last = varyingCount();
    for (const KeyColumn& key : keys_) {
        if (key.constant) continue;
        const ado::FieldInfo& field = key.queryField;
        const std::int32_t copies = ++varying < last ? 1 : batchSize_;
        for (std::int32_t copy = 0; copy < copies; ++copy)
            command_->parameters().append(
                command_->createParameter(copy == 0 ? field.name : field.name + std::to_string(copy), field.type,
                                          ado::adParamInput, field.definedSize));
    }
}

// Key rows with the same leading values, up to the batch size of the last column's values.
bool RecordsetChain::collectBatch(std::vector<Variant>& leading, std::vector<Variant>& batch) {
    // At least one key must vary, or the subtraction would wrap around; fetchNextBatch deals with
    // the case of none before it calls this.
    const std::size_t lead = varyingCount() - 1;
    // Rows (A,1), (A,2), (B,1) give leading A with the batch 1, 2 first, while (B,1) waits for the
    // next call. Equal leading values that do not arrive together only cost more executions.
    while (batch.size() < static_cast<std::size_t>(batchSize_)) {
        std::vector<Variant> row;
        if (waitingRow_) {
            row = std::move(*waitingRow_);
            waitingRow_.reset();
        } else if (keyRowsLeft_ && keyRows_->moveNext()) {
            row = keyRows_->values();
        } else {
            keyRowsLeft_ = false;
            break;
        }
        if (batch.empty()) {
            leading.assign(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(lead));
        } else if (!std::equal(leading.begin(), leading.end(), row.begin())) {
            waitingRow_ = std::move(row);  // it starts the next batch
            break;
        }
        batch.push_back(row.back());
    }
    return !batch.empty();
}

// Rebuilds whole keys from their parts: a constant X, leading 7 and batch 1, 2 become (X,7,1) and
// (X,7,2). It has to run before the batch is padded, or the last key would be listed several
// times.
void RecordsetChain::keepBatchKeys(const std::vector<Variant>& leading, const std::vector<Variant>& batch) {
    batchKeys_.clear();
    for (const Variant& last : batch) {
        std::vector<Variant> key;
        std::size_t varying = 0;
        for (const KeyColumn& column : keys_) {
            if (column.constant)
                key.push_back(column.fixedValue);
            else
                key.push_back(varying < leading.size() ? leading[varying++] : last);
        }
        batchKeys_.push_back(std::move(key));
    }
}

bool RecordsetChain::fetchNextBatch() {
    if (varyingCount() == 0) {
        // Every key column holds one value: the fixed conditions alone select the rows, once.
        if (executions_ > 0) return false;
        // The single Null only makes the loop run once; with no varying column it does not get
        // into the key.
        keepBatchKeys({}, {Variant()});
        CloseRecordset(current_);
        current_ = command_->execute(nullptr, fixedValues());
        ++executions_;
        return !current_->eof();
    }
    for (;;) {
        std::vector<Variant> leading;
        std::vector<Variant> batch;
        if (!collectBatch(leading, batch)) return false;
        keepBatchKeys(leading, batch);
        // The command has a fixed number of marks, so a short batch repeats its last value: 5 keys
        // of 10 leave five repeats, which select nothing more inside IN.
        batch.resize(static_cast<std::size_t>(batchSize_), batch.back());  // the places no key filled
        std::vector<Variant> values = fixedValues();
        values.insert(values.end(), leading.begin(), leading.end());
        values.insert(values.end(), batch.begin(), batch.end());
        CloseRecordset(current_);
        current_ = command_->execute(nullptr, values);
        ++executions_;
        if (!current_->eof()) return true;
    }
}

void RecordsetChain::releaseChain() noexcept {
    keyRows_.reset();
    waitingRow_.reset();
    keyRowsLeft_ = false;
    CloseRecordset(current_);
    command_.reset();
}

}  // namespace zelk
