#pragma once
// Executing prepared statements and handing their results over: the schema file of each
// result and its rows one at a time.

#include <cstdint>
#include <string>

#include "vumo/vumo.h"

namespace vumo {

class DbConnection;
class QueryObject;

constexpr size_t kResultPathSize = VUMO_RESULT_PATH_SIZE;

// Rows affected, or -11, -13, -14, -28, -5.
int32_t executeStatement(QueryObject& statement, int32_t rows);

// Rows affected or -13, -28, -5; a catalogue pseudo-statement runs its catalogue function.
int32_t executePrepared(QueryObject& statement);

// 0 no further result; 1 a result (path empty for a row count, with rows set); 10 a result
// with long columns and no rows; 11 a result with long columns and rows (no file).
int32_t nextResult(QueryObject& statement, int32_t conn, int32_t stmt, char* path, int32_t* rows);

// 1 a row, 0 no more rows.
int32_t nextRecord(QueryObject& statement);

// Failed rows of the last array execution (their indexes, at most capacity of them).
int32_t failedRows(QueryObject& statement, int16_t* indexes, int32_t capacity);

}  // namespace vumo
