#pragma once
// Writing one row whose long values (long text, long binary, large objects) are streamed
// from the source's current row into the destination's prepared statement, in chunks of
// 32,768 bytes, as data at execution: a long value is not held in memory whole, except for a
// destination driver that takes no value in pieces (SQLite's keeps a value whole anyway): there
// the values are read whole and bound as they are. A writer that holds values reads them whole
// before each execution, so that the log and the record files can show them afterwards.

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

class QueryObject;

struct LongColumn {
    SQLUSMALLINT column;     // result column of the source statement
    SQLUSMALLINT parameter;  // parameter of the destination statement it feeds
    int32_t sqlType;
    uint32_t columnSize;
};

constexpr size_t kLongDataChunk = 32768;

class LongDataWriter {
public:
    // The statements stay the caller's; source is positioned on a row before each writeRow.
    LongDataWriter(QueryObject& source, QueryObject& destination, std::vector<LongColumn> columns,
                   bool holdValues = false);
    // A writer of values the caller holds (writeRowOf); the columns' source columns play no part.
    LongDataWriter(QueryObject& destination, std::vector<LongColumn> columns);

    enum Result : int32_t { Written = 0, Refused = -1, Failed = -2 };

    // Binds the long parameters as data at execution, executes the destination statement and
    // streams each value it asks for. Refused: the destination took the data but refused the
    // row. Failed: binding, executing, reading or sending went wrong; the execution is
    // cancelled, so no part of the row is written.
    Result writeRow();
    // The same for values the caller holds, one per long column (none for NULL), each sent in
    // pieces of kLongDataChunk bytes.
    Result writeRowOf(const std::vector<std::optional<std::string_view>>& values);

    // The driver's message of the last failure (255 characters at most).
    const std::string& message() const { return message_; }

    const std::vector<LongColumn>& columns() const { return columns_; }

    // The value of long column k in the last row, when the writer holds values; null for NULL.
    const std::string* heldValue(size_t k) const {
        return wholeIndicators_[k] == SQL_NULL_DATA ? nullptr : &wholeValues_[k];
    }

private:
    bool bindAtExecution();
    bool stream(const LongColumn& column);
    bool sendHeld(size_t k);
    bool sendPieces(std::optional<std::string_view> value);
    Result executeInPieces();
    bool readWhole(const LongColumn& column, std::string& value, SQLLEN& indicator);
    bool readAllWhole();
    Result executeWithWholeValues();
    const LongColumn* columnOfToken(SQLPOINTER token) const;
    Result cancelled();

    QueryObject* source_;  // none for a writer of held values
    QueryObject& destination_;
    std::vector<LongColumn> columns_;
    std::vector<SQLLEN> atExecution_;
    // The token of each long parameter: the address of its entry here. A token must point to
    // writable memory: the SQLite driver writes through it when a NULL is sent.
    std::vector<SQLLEN> tokens_;
    bool inPieces_;
    bool holdValues_;
    std::vector<std::string> wholeValues_;
    std::vector<SQLLEN> wholeIndicators_;
    const std::vector<std::optional<std::string_view>>* given_ = nullptr;  // writeRowOf's values
    std::string message_;
};

// The long types of a DB2 source, which reports large objects with its own codes.
int32_t db2SourceLongType(int32_t sqlType);
// The parameter type for a long value on the destination's DBMS (by its name).
int32_t destinationLongType(int32_t sqlType, const std::string& destinationDbms);

}  // namespace vumo
