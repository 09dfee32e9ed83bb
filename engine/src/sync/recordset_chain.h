#pragma once
// Reads the rows of a query on one connection that belong to the keys listed in a key table on
// another connection, without copying the key table across: the query is given a condition
// that selects one batch of keys by parameters, and runs again for each batch of key rows read
// from the key table, so that the caller walks a chain of small results as if they were one.
// The key table's columns, in order, are the key columns; the query's first columns are the
// same keys under the query's own names. A key column that holds one value only becomes a
// fixed condition, its value bound like the others' (a key is never written into the
// statement, whatever the data source makes of quotes and backslashes); of the others, the
// last takes up to the batch size values per execution (IN), the rest one value each.

#include "ado/field_info.h"
#include "automation/variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ado {
class Command;
class Connection;
class ForwardCursor;
class Recordset;
}  // namespace ado

namespace zelk {

class RecordsetChain {
public:
    static constexpr std::int32_t kBatchSize = 10;
    static constexpr std::size_t kMaxKeyColumns = 11;

    // The orders that make the chain's rows come in key order: a clause added to the reading
    // of the key rows, and one added after the chain's condition to each execution.
    struct Orders {
        std::string keyRows;
        std::string results;
    };

    RecordsetChain();
    ~RecordsetChain();
    RecordsetChain(const RecordsetChain&) = delete;
    RecordsetChain& operator=(const RecordsetChain&) = delete;

    // Prepares the chain and returns the first batch's rows that are not empty (an empty
    // result when every batch is empty; none when the key table has no rows). single above 0
    // takes one key per execution, otherwise ten. query comes back holding the statement with
    // its condition. Failures release what the chain holds and are raised again.
    std::shared_ptr<ado::Recordset> OpenRecordset(std::string& query, const std::string& keyTable,
                                                  const std::shared_ptr<ado::Connection>& keyConnection,
                                                  const std::shared_ptr<ado::Connection>& connection,
                                                  std::int32_t single, const Orders& orders = {});
    // The chain's MoveNext: past the last row of a batch, rows becomes the next batch that is not
    // empty, or stays at its end when no key is left. At the end it does nothing.
    void MakeRecordsetMoveNext(std::shared_ptr<ado::Recordset>& rows);

    // The keys of the current batch, each in the key table's column order: the rows the
    // database gave for them may include rows that it takes for equal to one.
    const std::vector<std::vector<automation::Variant>>& batchKeys() const { return batchKeys_; }
    // The query's fields (the chain's rows have them, also when there are none).
    const std::vector<ado::FieldInfo>& fields() const { return queryFields_; }
    std::int32_t batchSize() const { return batchSize_; }
    // Executions of the query so far.
    std::int64_t executions() const { return executions_; }

private:
    struct KeyColumn {
        std::string keyName;        // in the key table
        ado::FieldInfo queryField;  // the query's column of the key
        bool constant = false;
        automation::Variant fixedValue;  // of a constant column
    };

    void prepareChain(std::string& query, const std::string& keyTable, const Orders& orders);
    void readKeyColumns(const std::string& keyTable);
    void findConstantColumns(const std::string& keyTable);
    std::string conditionText() const;
    std::vector<automation::Variant> fixedValues() const;
    void makeCommand(const std::string& statement);
    // Runs the next batch of keys whose result has rows; false when no key is left.
    bool fetchNextBatch();
    bool collectBatch(std::vector<automation::Variant>& leading, std::vector<automation::Variant>& batch);
    void keepBatchKeys(const std::vector<automation::Variant>& leading, const std::vector<automation::Variant>& batch);
    void releaseChain() noexcept;
    std::size_t varyingCount() const;

    std::int32_t batchSize_ = kBatchSize;
    std::shared_ptr<ado::Connection> keyConnection_;
    std::shared_ptr<ado::Connection> connection_;
    std::vector<KeyColumn> keys_;
    std::vector<ado::FieldInfo> queryFields_;
    std::unique_ptr<ado::ForwardCursor> keyRows_;
    std::optional<std::vector<automation::Variant>> waitingRow_;  // read, not yet in a batch
    bool keyRowsLeft_ = false;
    std::shared_ptr<ado::Command> command_;
    std::shared_ptr<ado::Recordset> current_;
    std::vector<std::vector<automation::Variant>> batchKeys_;
    std::int64_t executions_ = 0;
};

}  // namespace zelk
