/*
 * Fills scratch tables of the application database and checks that each one holds what it was
 * given. TempTable creates its table from an empty recordset, derives one INSERT from the same
 * fields, gathers row values in a flat list and sends them through that INSERT in batches. Its
 * status gates taking, sending and dropping rows, which work only while Collecting.
 * ScratchWriteGroup wraps the batches in a transaction on the same connection, so a caller using
 * both calls Flush, then Commit, then Dump: the link that Dump waits on sees no uncommitted rows.
 */
#include "sync/classification_buffer.h"

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "aliases/vumo_link.h"
#include "base/engine_services.h"
#include "facade/engine_shared.h"
#include "sql/qualified_names.h"
#include "sync/class_tables.h"
#include "zelk/engine_errors.h"
#include "zelk/sql_lists.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zelk {
namespace {

// The pause between two counts; with the default limit of 5000 ms a table is counted at most about
// 500 times.
constexpr std::chrono::milliseconds kRowCountPoll{10};

std::int64_t tableRows(StatementRunner& runner, const std::string& tableName) {
    std::string count = "Select count(*) from " + ClassTableReference(tableName);
    return runner.SQLReadOne(count).toInt64();
}

// Transaction statements must go to the connection that rowInsert gives its command, or the
// batches would run outside the group.
void runOnAppDb(StatementRunner& runner, const std::string& statement) {
    runner.Shared().AppDbConnection()->execute(statement, nullptr, ado::adExecuteNoRecords);
}

}  // namespace

std::shared_ptr<ado::Recordset> NewRecordsetLike(const std::vector<ado::FieldInfo>& fields,
                                                 const std::vector<std::size_t>& positions) {
    auto shape = ado::Recordset::create();
    shape->setCursorLocation(ado::adUseClient);
    const auto append = [&](const ado::FieldInfo& source) {
        ado::FieldInfo field;
        field.name = source.name.empty() ? "   " : source.name;
        field.type = source.type;
        field.definedSize = source.definedSize;
        field.attributes = source.attributes;
        field.precision = source.precision;
        field.numericScale = source.numericScale;
        shape->fields().append(field);
    };
    // Columns come out in the order of the positions: {2, 0} puts field 2 first and field 0
    // second. A position past the last field raises through at().
    if (positions.empty())
        std::for_each(fields.begin(), fields.end(), append);
    else
        for (const std::size_t position : positions) append(fields.at(position));
    // Opened last, because ADO takes new fields only while a recordset is closed.
    shape->open();
    return shape;
}

std::shared_ptr<ado::Recordset> ClassTableShape(std::vector<ado::FieldInfo> rowFields,
                                                const std::vector<std::size_t>& positions) {
    // The list was passed by value, so the caller's fields keep their own attributes.
    for (ado::FieldInfo& field : rowFields) field.attributes |= ado::adFldIsNullable | ado::adFldMayBeNull;
    return NewRecordsetLike(rowFields, positions);
}

void WaitForRowCount(StatementRunner& runner, const std::string& tableName, std::int64_t expected,
                     std::chrono::milliseconds limit) {
    if (tableName.empty()) return;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::int64_t rows = tableRows(runner, tableName);
        if (rows == expected) return;
        // Waiting cannot cure a surplus, so it raises at once. A kept table that already had 10
        // rows counts 15 after 5 are written and ends here.
        if (rows > expected || std::chrono::steady_clock::now() >= deadline)
            RaiseTextError("The table " + tableName + " of the application database holds " + std::to_string(rows) +
                           " rows where " + std::to_string(expected) + " were written.");
        std::this_thread::sleep_for(kRowCountPoll);
    }
}

void TempTable::Initialize(const std::vector<ado::FieldInfo>& rowFields, const std::string& tableName,
                           const std::vector<std::size_t>& positions) {
    try {
        tableName_ = tableName;
        positions_ = positions;
        // Spelled out in full because CopyOneRow takes the number of values per row from
        // positions_.
        if (positions_.empty())
            for (std::size_t i = 0; i < rowFields.size(); ++i) positions_.push_back(i);
        std::shared_ptr<ado::Recordset> shape = ClassTableShape(rowFields, positions_);
        std::string ignored;  // a table that exists already is kept
        runner_.SaveRecordsetToTable(shape, ClassTableReference(tableName_), ignored);
        // Reads the fields of the shape, so it has to run before the shape is closed.
        insert_ = rowInsert(*shape);
        shape->close();
        total_ = 0;
        status_ = Status::Collecting;
    } catch (...) {  // any failure is raised again after this
        status_ = Status::Failed;
        throw;
    }
}

void TempTable::SetRowMax(std::int32_t rows) {
    if (rows > 0) rowMax_ = rows;
}

bool TempTable::CopyOneRow(const std::vector<automation::Variant>& row) {
    if (status_ != Status::Collecting) return false;
    // Counts rows taken, not rows written; Dump later holds the table's own count against it.
    ++total_;
    for (const std::size_t position : positions_) pending_.push_back(row.at(position));
    // pending_ holds values, not rows: 50 rows of 4 columns make 200 values. The test is "at
    // least", since SetRowMax may lower the limit while rows are waiting.
    if (pending_.size() >= static_cast<std::size_t>(rowMax_) * positions_.size()) sendBatch();
    return true;
}

// The INSERT of one row of the table, a parameter of the column's type for each column: the
// application database keeps it prepared, and every batch runs it once per row.
std::shared_ptr<ado::Command> TempTable::rowInsert(ado::Recordset& shape) const {
    auto insert = ado::Command::create();
    insert->setActiveConnection(runner_.Shared().AppDbConnection());
    std::vector<std::string> names;
    // One pass builds names and parameters together, so the nth mark belongs to the nth column,
    // which is also the order in which CopyOneRow stores values.
    for (auto& field : shape.fields()) {
        names.push_back(DesktopIdentifier(field.name()));
        auto parameter = insert->createParameter(field.name(), field.type(), ado::adParamInput, field.definedSize());
        parameter->setPrecision(field.precision());
        parameter->setNumericScale(field.numericScale());
        insert->parameters().append(std::move(parameter));
    }
    insert->setCommandText("INSERT INTO " + DesktopIdentifier(tableName_) + " (" + FillListTemplate("$1", names, ", ") +
                           ") VALUES (" + ParameterMarks(names.size()) + ")");
    return insert;
}

void TempTable::sendBatch() {
    try {
        auto next = pending_.begin();
        // Each call fills one row, and false ends the run. With 3 columns, 150 values give 50
        // filled rows and a 51st call that returns false. This needs pending_ to hold whole rows
        // only.
        insert_->executeForEachRow([&](std::vector<automation::Variant>& values) {
            if (next == pending_.end()) return false;
            for (automation::Variant& value : values) value = std::move(*next++);
            return true;
        });
        pending_.clear();
    } catch (...) {  // any failure is raised again after this
        // Values already moved out of pending_ cannot be sent again, so the state changes before
        // the error leaves and later calls send nothing.
        status_ = Status::Failed;
        ReRaiseError("Rows could not be written to the classification table " + tableName_ + ": " +
                     CurrentErrorDescription());
    }
}

void TempTable::Flush() {
    if (status_ == Status::Collecting && !pending_.empty()) sendBatch();
}

void TempTable::Dump() {
    if (status_ != Status::Collecting) return;
    if (!pending_.empty()) sendBatch();
    // If this raises, the status is still Collecting, so Clear can drop the table afterwards.
    WaitForRowCount(runner_, tableName_, total_);
    if (total_ > 0) {
        // The native library's connection must see the rows too; its wait ends at its own limit.
        const auto& link = runner_.Shared().AppDbLink();
        // The link takes a 32-bit count, so a total of 3,000,000,000 is passed as 2,147,483,647.
        if (link && link->IsConnected())
            link->WaitTableReady(tableName_, static_cast<std::int32_t>(std::min<std::int64_t>(total_, INT32_MAX)));
    }
    status_ = Status::Dumped;
}

bool TempTable::Clear() {
    if (status_ != Status::Collecting) return false;
    pending_.clear();
    if (!tableName_.empty()) runner_.Shared().AppDbConnection()->execute("drop table " + DesktopIdentifier(tableName_));
    // With the name gone, a second Clear returns true without another drop.
    tableName_.clear();
    return true;
}

ScratchWriteGroup::~ScratchWriteGroup() { Abandon(); }

// A deferred transaction: it locks only the application database's own file when its first
// batch writes there, never a file that a side's reference has attached to the connection.
void ScratchWriteGroup::Begin() {
    if (open_) return;
    // open_ is set only once BEGIN has succeeded, so a failed start leaves nothing to commit or
    // roll back.
    runOnAppDb(runner_, "BEGIN");
    open_ = true;
    rows_ = 0;
}

void ScratchWriteGroup::RowTaken() {
    // If Begin precedes each row, 12,000 rows are committed at 5,000 and 10,000, and the caller
    // must commit the last 2,000. Rows still waiting in a buffer at a commit are written in a
    // later group.
    if (++rows_ >= kRowsPerGroup) Commit();
}

void ScratchWriteGroup::Commit() {
    if (!open_) return;
    try {
        runOnAppDb(runner_, "COMMIT");
    } catch (...) {  // any failure is raised again after this
        // A transaction left open would keep later reads of the connection on old data.
        Abandon();
        throw;
    }
    open_ = false;
}

void ScratchWriteGroup::Abandon() noexcept {
    if (!open_) return;
    // Cleared first, so that a rollback that fails is not tried again by the destructor.
    open_ = false;
    try {
        runOnAppDb(runner_, "ROLLBACK");
    } catch (...) {
        // The connection ends the transaction when it closes; the tables go with the run.
    }
}

std::string TempTable::GetTableName() const {
    return tableName_.empty() ? std::string() : ClassTableReference(tableName_);
}

}  // namespace zelk
