#include "odbc/long_value.h"

#include "odbc/diagnostics.h"

#include <sqlext.h>

#include <algorithm>
#include <memory>

namespace odbc {

PiecesRead readPieces(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, std::size_t pieceSize,
                      const std::function<bool(std::string_view)>& sink) {
    const std::size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
    // Left uninitialised: most values are short or NULL, and the driver writes what it hands over.
    const std::size_t size = std::max<std::size_t>(pieceSize, terminator + 1);
    const auto piece = std::make_unique_for_overwrite<char[]>(size);
    const auto room = static_cast<SQLLEN>(size - terminator);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            check(SQLGetData(statement, column, cType, piece.get(), static_cast<SQLLEN>(size), &indicator),
                  SQL_HANDLE_STMT, statement, "SQLGetData");
        // No data: the value was read to its end by the last call (or, first, it was empty).
        if (rc == SQL_NO_DATA) return PiecesRead::Whole;
        if (indicator == SQL_NULL_DATA) return PiecesRead::Null;
        const bool more = indicator == SQL_NO_TOTAL || indicator > room;
        if (!sink(std::string_view(piece.get(), static_cast<std::size_t>(more ? room : indicator))))
            return PiecesRead::Stopped;
        if (!more) return PiecesRead::Whole;
    }
}

std::optional<std::string> readWhole(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType,
                                     std::size_t pieceSize) {
    std::string value;
    const PiecesRead read = readPieces(statement, column, cType, pieceSize, [&](std::string_view piece) {
        value.append(piece);
        return true;
    });
    if (read == PiecesRead::Null) return std::nullopt;
    return value;
}

}  // namespace odbc
