#pragma once
// Writing one source row at a time: the source's current row, bound to the destination's
// prepared statement, is executed (long values streamed), committed or rolled back on its
// own, and given its row status.

#include <sql.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "column_buffer.h"
#include "long_data_writer.h"
#include "row_batch.h"
#include "write_target_check.h"

namespace vumo {

class DbConnection;
class MomentKeys;
class QueryObject;
class TransferCommits;

// The source's result bound for one row: buffer i is result column i of the source and
// parameter order[i] of the destination; long columns have no buffer and are streamed.
struct BoundParameter {
    SQLUSMALLINT number;
    size_t column;
    ColumnDescription description;
};

struct SingleRowBinding {
    std::vector<ColumnDescription> columns;
    std::vector<std::optional<ColumnBuffer>> buffers;
    std::vector<LongColumn> longColumns;
    std::vector<BoundParameter> parameters;
    // The date-time keys whose markers became ranges (their parameters' numbers are those of the
    // statement as written; their texts are bound by the row writer).
    std::vector<BoundParameter> rangedKeys;

    std::vector<const ColumnBuffer*> bufferViews() const;
};

// The buffers of the source's result as described (-23 when it has no column), to be bound.
SingleRowBinding singleRowBuffers(const QueryObject& source, std::vector<ColumnDescription> columns);

// Binds the buffers to the source's columns and the destination's parameters. parameters: the
// destination's parameter descriptions (may be empty: the columns' own then); order: the
// destination parameter of each source column (empty: the same number); momentKeys: where the
// destination runs the statement with ranged date-time keys, the numbers of its markers.
void bindSingleRows(SingleRowBinding& binding, QueryObject& source, QueryObject& destination,
                    const std::vector<ColumnDescription>& parameters, const std::vector<int>& order,
                    const MomentKeys* momentKeys = nullptr);

// The first column whose value in that row did not fit its buffer.
std::optional<size_t> firstCutColumn(std::span<const ColumnBuffer* const> buffers, int32_t row);

// The message for a row that was not written because a value did not fit.
std::string cutValueMessage(const ColumnDescription& column);

// Whether each execution of the write statement must reach a row of the destination, and one
// that reaches none is a refused row: an UPDATE or DELETE by its key conditions, whose row
// count says the rows it found. MariaDB counts the rows an UPDATE changed, not those it found
// (a row set to the values it holds counts 0), so there only a DELETE is told by its count.
bool mustReachRow(const DbConnection& destination, std::string_view writeStatement);

// The message for a row whose keyed write reached no row of the destination.
std::string noKeyedRowMessage();

class RowWriter {
public:
    // momentKeys, when given, fills and binds the texts of the statement's ranged date-time keys
    // (the destination then runs its statement).
    RowWriter(QueryObject& source, QueryObject& destination, const std::string& writeStatement,
              TransferCommits& commits, SingleRowBinding& binding, MomentKeys* momentKeys = nullptr);

    // Writes the source's current row: SQL_PARAM_SUCCESS or SQL_PARAM_ERROR (the reason then
    // in reason()). Raises -5 when the destination is gone or refuses the statement itself
    // (see WriteTargetCheck).
    SQLUSMALLINT write();
    const std::string& reason() const { return reason_; }

    // Writes the current row, counts it as written or refused, and lists it in the log and
    // the record files.
    void writeAndRecord(int32_t& okCount, int32_t& badCount);

private:
    // 0 written, 1 reached no row (where it must reach one), another value refused.
    int32_t execute();
    void rebindBinaryParameters();
    void bindTimestampTexts();
    void fillTimestampTexts();
    void bindRangeTexts();
    void fillRangeTexts();
    void renewStatement();
    SQLUSMALLINT refused(std::string reason);
    // The long values of the current row that the log and the record files show, by column.
    std::vector<std::optional<LongValue>> heldLongValues() const;

    // A timestamp parameter sent as text, in the one form the program writes into SQLite.
    struct TimestampText {
        const BoundParameter* parameter;
        ColumnBuffer text;
    };

    QueryObject& destination_;
    std::string writeStatement_;
    TransferCommits& commits_;
    SingleRowBinding& binding_;
    std::vector<TimestampText> timestampTexts_;
    MomentKeys* momentKeys_;
    std::vector<const ColumnBuffer*> views_;
    std::optional<LongDataWriter> longData_;
    bool holdsLongValues_ = false;
    WriteTargetCheck check_;
    std::string reason_;
    bool mustReachRow_;
};

}  // namespace vumo
