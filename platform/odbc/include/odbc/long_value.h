#pragma once
// Values of the current row read with SQLGetData, whole or piece by piece, for long columns
// and for values longer than their bound room.

#include <sql.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace odbc {

enum class PiecesRead {
    Null,     // the value is NULL: the sink was not called
    Whole,    // every piece went to the sink
    Stopped,  // the sink asked to stop
};

// Hands each piece of a character (SQL_C_CHAR) or binary (SQL_C_BINARY) value to the sink,
// pieceSize bytes of the driver's buffer at a time, until the driver has no more or the sink
// returns false. Raises odbc::Error when a call fails, also half way.
PiecesRead readPieces(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, std::size_t pieceSize,
                      const std::function<bool(std::string_view)>& sink);

// The value whole; none for NULL.
std::optional<std::string> readWhole(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType,
                                     std::size_t pieceSize = 64 * 1024);

}  // namespace odbc
