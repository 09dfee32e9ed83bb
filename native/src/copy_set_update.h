#pragma once
// Plain UPDATEs into PostgreSQL written as sets on a second session (CopySession): the row sets
// of a group go by COPY into a temporary table of that session, whose rows go at each commit,
// and one UPDATE joined with it applies them, all in one transaction of that session. COPY
// sends the values as they are, where the set update of the ODBC session parses one INSERT of
// hundreds of markers for every few hundred rows. A group the server refuses is rolled back
// whole; the rowset writer then sends its sets again one by one, and a set refused alone row by
// row on the ODBC session, which finds the bad rows. Each group is applied only while the ODBC
// session lives: the rows are that connection's, and a transfer whose session is lost ends.
// The destination's connection keeps the session, with its staging table, after the transfer:
// the next transfer of the same update (a synchronisation writes its update in many parts)
// takes it again once it has found it idle and serving the same table, without logging on and
// making the table anew.

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "column_buffer.h"
#include "column_description.h"
#include "copy_session.h"
#include "rowset_statement.h"

namespace vumo {

class DbConnection;
class MomentKeys;
struct PlainUpdate;

// The second session of a destination's set updates, its staging table made: kept by the
// destination's connection between transfers (DbConnection::keptStagingSession()).
struct StagingSession {
    std::string update;  // the table, columns and keys of the update it serves, as written
    std::unique_ptr<CopySession> session;
    std::string apply;  // the UPDATE joined with the staging table
};

class CopySetUpdate : public RowsetStatement {
public:
    // Ready for row sets of the shape's buffers; none where the destination is no PostgreSQL
    // server, a column's values have no COPY form, or no second session sees the update's table.
    static std::unique_ptr<CopySetUpdate> open(DbConnection& destination, const PlainUpdate& update,
                                               MomentKeys& momentKeys, const std::vector<ColumnBuffer>& shape,
                                               const std::vector<ColumnDescription>& parameters);
    // binary: the row sets go in COPY's binary form where each can (else in its text form).
    CopySetUpdate(DbConnection& destination, std::unique_ptr<StagingSession> staging, bool binary);
    // Gives the session back to the destination's connection unless sets are still under way.
    ~CopySetUpdate() override;
    CopySetUpdate(const CopySetUpdate&) = delete;
    CopySetUpdate& operator=(const CopySetUpdate&) = delete;

    bool write(std::vector<ColumnBuffer>& buffers, int32_t rows, int64_t& affected) override;
    // No statement of the ODBC session: refusals are told by refusedForRowsOwnReason().
    QueryObject* lastStatement() const override { return nullptr; }
    int64_t& roadCount(RoadUse& use) const override { return use.setUpdated; }
    bool takesSetsTogether() const override { return true; }
    bool beginSets() override;
    bool addSet(std::vector<ColumnBuffer>& buffers, int32_t rows) override;
    bool applySets(int64_t& affected) override;
    bool refusedForRowsOwnReason() const override { return rowsOwnReason_; }

private:
    // Ends the COPY being sent, if any: its outcome joins those the group waits for.
    void endCopy();

    DbConnection& destination_;
    std::unique_ptr<StagingSession> staging_;
    CopySession& session_;
    bool binary_;
    bool pending_ = false;                        // sets begun and not yet applied or undone
    std::optional<CopySession::Format> copying_;  // the form of the COPY being sent
    std::vector<std::future<CopyOutcome>> copies_;
    bool rowsOwnReason_ = false;
};

}  // namespace vumo
