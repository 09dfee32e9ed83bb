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

// Hands each piece of a character (SQL_C_CHAR) or binary (SQL_C_BINARY) value to the sink,
// pieceSize bytes of the driver's buffer at a time, until the driver has no more. False for
// NULL (the sink is not called). Raises odbc::Error, also when the sink raises nothing but
// a call fails half way.
bool readPieces(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, std::size_t pieceSize,
                const std::function<void(std::string_view)>& sink);

// The value whole; none for NULL.
std::optional<std::string> readWhole(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType,
                                     std::size_t pieceSize = 64 * 1024);

}  // namespace odbc
