#pragma once
// A row set of plain UPDATEs written as a set: the rows go into a temporary table of the
// destination's session (one multi-row INSERT, or one parameter array where the driver sends
// arrays in bulk), and one UPDATE joined with that table applies them all (UPDATE ... FROM on
// PostgreSQL and SQLite, UPDATE ... JOIN on MariaDB). A refused set is undone by the rowset
// writer and its rows go again one by one, which finds the bad rows. A date-time key into SQLite
// (MomentKeys) is staged as the texts of its range, and the join finds the target's rows by
// that range, which the target's key index serves.

#include <sql.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "column_description.h"
#include "moment_keys.h"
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
    // to make the table; the columns are the update's, SET columns first, as in its markers
    // (a ranged key's four texts in its place).
    static std::unique_ptr<StagingTable> make(DbConnection& destination, const PlainUpdate& update,
                                              MomentKeys& momentKeys);
    StagingTable(DbConnection& destination, PlainUpdate update, MomentKeys& momentKeys);
    ~StagingTable();
    StagingTable(const StagingTable&) = delete;
    StagingTable& operator=(const StagingTable&) = delete;

    DbConnection& destination() const { return destination_; }
    const PlainUpdate& update() const { return update_; }
    MomentKeys& momentKeys() const { return momentKeys_; }
    // The table's name as statements of the session reach it.
    std::string name() const;
    // The UPDATE of the target joined with the table.
    std::string applyStatement() const;

private:
    std::string dropStatement() const;
    std::string createStatement() const;
    std::string keyIndexStatement() const;

    // The key's name in the staging table, or of one of its range's texts.
    std::string stagedKey(size_t key, int bound) const;
    std::string keyConditions() const;

    DbConnection& destination_;
    PlainUpdate update_;
    MomentKeys& momentKeys_;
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
    // While it lives, the staged columns' buffers stand in the places of the update's markers:
    // the values swapped in from buffers, a ranged key's texts from the moment keys.
    class StagedBuffers;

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
    std::vector<ColumnBuffer> stagedSlots_;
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
