#pragma once
// The buffer through which the classification fills one classification table: it creates the
// table empty with the columns of the rows it will be given, collects rows and sends them to
// the application database a batch at a time (one prepared INSERT, kept by the connection
// from batch to batch, run for each row of the batch), and at the end sends the rest and
// makes sure that the table holds every row it was given.

#include "ado/field_info.h"
#include "automation/variant.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ado {
class Command;
class Recordset;
}  // namespace ado

namespace zelk {

class StatementRunner;

class TempTable {
public:
    enum class Status { Created = 0, Collecting = 1, Dumped = 2, Failed = -1 };
    static constexpr std::int32_t kDefaultRowMax = 50;

    explicit TempTable(StatementRunner& runner) : runner_(runner) {}
    TempTable(const TempTable&) = delete;
    TempTable& operator=(const TempTable&) = delete;

    // Creates the table (a name of the application database without the alias) with the
    // columns of the given positions of the rows' fields (every field when there are none)
    // and starts collecting. An existing table of that name is kept. Failures raise, leaving
    // the buffer Failed.
    void Initialize(const std::vector<ado::FieldInfo>& rowFields, const std::string& tableName,
                    const std::vector<std::size_t>& positions = {});
    // Rows collected before a batch is sent; values below 1 leave it.
    void SetRowMax(std::int32_t rows);
    // Takes a row (values of the fields Initialize was given) while collecting; false in any
    // other state. A batch that cannot be written raises and leaves the buffer Failed.
    bool CopyOneRow(const std::vector<automation::Variant>& row);
    // While collecting: sends the rows left, makes sure the table holds every row taken (a
    // bounded wait) and stops collecting. In any other state nothing.
    void Dump();
    // While collecting: sends the rows left and goes on collecting.
    void Flush();
    // Drops the table while collecting (after a failure elsewhere); false in any other state.
    bool Clear();
    // "[zelk_default_dbalias]." and the table's name; "" before Initialize and after Clear.
    std::string GetTableName() const;

    Status status() const { return status_; }
    std::int64_t total() const { return total_; }
    std::int32_t rowMax() const { return rowMax_; }

private:
    std::shared_ptr<ado::Command> rowInsert(ado::Recordset& shape) const;
    void sendBatch();

    StatementRunner& runner_;
    std::string tableName_;
    std::vector<std::size_t> positions_;  // the row's value of each column of the table
    std::shared_ptr<ado::Command> insert_;
    std::vector<automation::Variant> pending_;  // the collected rows' values, row after row
    std::int64_t total_ = 0;                    // rows handed to CopyOneRow while collecting
    std::int32_t rowMax_ = kDefaultRowMax;
    Status status_ = Status::Created;
};

// The batches of the classification tables written in shared transactions of the application
// database: a commit per batch statement makes SQLite sync its log to disk for every 50 rows.
// Each group stays short (kRowsPerGroup rows), so that other connections of the database wait
// for its write lock briefly. A group still open when the object goes is rolled back.
class ScratchWriteGroup {
public:
    static constexpr std::int64_t kRowsPerGroup = 5000;

    explicit ScratchWriteGroup(StatementRunner& runner) : runner_(runner) {}
    ~ScratchWriteGroup();
    ScratchWriteGroup(const ScratchWriteGroup&) = delete;
    ScratchWriteGroup& operator=(const ScratchWriteGroup&) = delete;

    // Before rows go to the buffers: a group is open.
    void Begin();
    // After a row went to the buffers: the group is committed once it holds enough rows.
    void RowTaken();
    // Commits the open group, if any: the rows it wrote become visible to other connections.
    void Commit();
    // Undoes the open group, if any; failures are swallowed (the tables go with the run).
    void Abandon() noexcept;

private:
    StatementRunner& runner_;
    bool open_ = false;
    std::int64_t rows_ = 0;
};

// A fabricated, open, empty recordset with the fields at the given positions (all when there
// are none), each with its name (three blanks for none), type, size, attributes, precision
// and scale: the shape from which a table for those columns is made.
std::shared_ptr<ado::Recordset> NewRecordsetLike(const std::vector<ado::FieldInfo>& fields,
                                                 const std::vector<std::size_t>& positions);

// The shape of a classification table holding the rows' values at the given positions (all
// when there are none): NewRecordsetLike's, with every column nullable, since such a table
// refuses no value its side gave.
std::shared_ptr<ado::Recordset> ClassTableShape(std::vector<ado::FieldInfo> rowFields,
                                                const std::vector<std::size_t>& positions);

// How long the application database may take to show the rows written to it.
inline constexpr std::chrono::milliseconds kRowCountWait{5000};

// Waits until the table of the application database (its name without the alias) counts the
// expected rows; "" returns at once. The wait is bounded and pumps no messages: a table that
// does not reach the count within the limit, or that counts more rows, raises engine message
// 43 naming the table and both counts.
void WaitForRowCount(StatementRunner& runner, const std::string& tableName, std::int64_t expected,
                     std::chrono::milliseconds limit = kRowCountWait);

}  // namespace zelk
