#pragma once
// A plain INSERT widened to carry a whole row set in one statement: "VALUES (?, ?), (?, ?),
// ..." with one marker per value, bound straight to the row set's column buffers. Drivers that
// run a parameter array as one statement per row (psqlODBC, the SQLite3 driver) write such a
// statement several times faster.

#include <sql.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "column_buffer.h"
#include "column_description.h"
#include "plain_insert.h"
#include "rowset_statement.h"

namespace vumo {

class DbConnection;
class QueryObject;

class MultiRowInsert : public RowsetStatement {
public:
    // Markers one statement may carry on every driver here (SQLite's limit).
    static constexpr int64_t kMaxMarkers = 32766;
    // Whether one statement may carry that many rows of that many columns.
    static bool fits(size_t columns, int32_t rows) {
        return static_cast<int64_t>(rows) * static_cast<int64_t>(columns) <= kMaxMarkers;
    }

    // Prepared for rows of the described columns (one description per column, in the
    // statement's order); none when the rows need more markers or the destination refuses the
    // statement.
    static std::unique_ptr<MultiRowInsert> prepare(DbConnection& destination, const PlainInsert& insert,
                                                   std::vector<ColumnDescription> descriptions, int32_t rows);
    // Unprepared: prepare() gives one ready to write.
    MultiRowInsert(DbConnection& destination, const PlainInsert& insert, std::vector<ColumnDescription> descriptions);
    ~MultiRowInsert() override;
    MultiRowInsert(const MultiRowInsert&) = delete;
    MultiRowInsert& operator=(const MultiRowInsert&) = delete;

    // One execution for the row set.
    bool write(std::vector<ColumnBuffer>& buffers, int32_t rows, int64_t& affected) override;
    QueryObject* lastStatement() const override { return lastStatement_->statement.get(); }
    int64_t& roadCount(RoadUse& use) const override { return use.multiRow; }

private:
    struct Prepared {
        int32_t rows = 0;
        std::unique_ptr<QueryObject> statement;
        BufferBinding bound;
    };

    // The row set's statement, or the shorter last row set's.
    Prepared& slotFor(int32_t rows);
    void prepareSlot(Prepared& prepared, int32_t rows);
    void bind(Prepared& prepared, std::vector<ColumnBuffer>& buffers, bool binaryOnly);

    DbConnection& destination_;
    PlainInsert insert_;
    std::vector<ColumnDescription> descriptions_;
    Prepared full_;
    Prepared last_;
    Prepared* lastStatement_ = &full_;
};

}  // namespace vumo
