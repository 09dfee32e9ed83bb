#pragma once
// A row set of plain UPDATEs written as a set: the rows go into a temporary table of the
// destination's session (one multi-row INSERT, or one parameter array where the driver sends
// arrays in bulk), and one UPDATE joined with that table applies them all (UPDATE ... FROM on
// PostgreSQL and SQLite, UPDATE ... JOIN on MariaDB). A refused set is undone by the rowset
// writer and its rows go again one by one, which finds the bad rows.

#include <sql.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "column_description.h"
#include "plain_insert.h"
#include "rowset_statement.h"
#include "timestamp_texts.h"

namespace vumo {

class DbConnection;
class MultiRowInsert;

// The temporary table that holds a row set's updates: made (and an earlier one of the session
// replaced) while the destination commits each statement by itself, dropped when it does so
// again, after the transfer's own transactions are over.
class StagingTable {
public:
    // None where the destination's driver has no form of the joined UPDATE here, or refuses
    // to make the table; the columns are the update's, SET columns first, as in its markers.
    static std::unique_ptr<StagingTable> make(DbConnection& destination, const PlainUpdate& update);
    StagingTable(DbConnection& destination, PlainUpdate update);
    ~StagingTable();
    StagingTable(const StagingTable&) = delete;
    StagingTable& operator=(const StagingTable&) = delete;

    DbConnection& destination() const { return destination_; }
    const PlainUpdate& update() const { return update_; }
    // The table's name as statements of the session reach it.
    std::string name() const;
    // The UPDATE of the target joined with the table.
    std::string applyStatement() const;

private:
    std::string dropStatement() const;
    std::string createStatement() const;
    std::string keyIndexStatement() const;

    DbConnection& destination_;
    PlainUpdate update_;
    bool made_ = false;
};

class SetUpdate : public RowsetStatement {
public:
    // Ready for row sets of up to rows rows of the described parameters; none when the
    // statements cannot be prepared.
    static std::unique_ptr<SetUpdate> prepare(StagingTable& staging, std::vector<ColumnDescription> descriptions,
                                              int32_t rows);
    SetUpdate(StagingTable& staging, std::vector<ColumnDescription> descriptions, int32_t rows);
    ~SetUpdate() override;

    bool write(std::vector<ColumnBuffer>& buffers, int32_t rows, int64_t& affected) override;
    bool takesSetsTogether() const override { return true; }
    bool beginSets() override;
    bool addSet(std::vector<ColumnBuffer>& buffers, int32_t rows) override;
    bool applySets(int64_t& affected) override;
    QueryObject* lastStatement() const override { return last_; }
    int64_t& roadCount(RoadUse& use) const override { return use.setUpdated; }

private:
    void prepareStatements();
    void clearStaged(bool truncating);
    void stage(std::vector<ColumnBuffer>& buffers, int32_t rows);
    void stageByArray(std::vector<ColumnBuffer>& buffers, int32_t rows);
    void describeStagedRows();

    StagingTable& staging_;
    std::vector<ColumnDescription> descriptions_;
    int32_t rows_;
    std::unique_ptr<MultiRowInsert> multiRow_;
    std::unique_ptr<QueryObject> arrayInsert_;
    std::vector<SQLUSMALLINT> arrayStatuses_;
    SQLULEN processed_ = 0;
    BufferBinding arrayBound_;
    std::optional<TimestampTexts> timestampTexts_;
    bool stampsAsTexts_ = false;
    std::unique_ptr<QueryObject> clear_;
    std::unique_ptr<QueryObject> truncate_;
    // The rows staged since the table was last emptied by a committed TRUNCATE (or made).
    int64_t rowsSinceEmptied_ = 0;
    // The sets being staged: whether the table was emptied by TRUNCATE for them, their rows.
    bool truncating_ = false;
    int64_t staged_ = 0;
    std::unique_ptr<QueryObject> apply_;
    std::unique_ptr<QueryObject> analyze_;
    QueryObject* last_ = nullptr;
};

}  // namespace vumo
