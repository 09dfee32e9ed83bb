#include "odbc/long_value.h"

#include "odbc/diagnostics.h"

#include <sqlext.h>

#include <algorithm>
#include <vector>

namespace odbc {

bool readPieces(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, std::size_t pieceSize,
                const std::function<void(std::string_view)>& sink) {
    const std::size_t terminator = cType == SQL_C_CHAR ? 1 : 0;
    std::vector<char> piece(std::max<std::size_t>(pieceSize, terminator + 1));
    const auto room = static_cast<SQLLEN>(piece.size() - terminator);
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = check(SQLGetData(statement, column, cType, piece.data(), static_cast<SQLLEN>(piece.size()),
                                              &indicator),
                                   SQL_HANDLE_STMT, statement, "SQLGetData");
        // No data: the value was read to its end by the last call (or, first, it was empty).
        if (rc == SQL_NO_DATA) return true;
        if (indicator == SQL_NULL_DATA) return false;
        const bool more = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
        sink(std::string_view(piece.data(), static_cast<std::size_t>(more ? room : indicator)));
        if (!more) return true;
    }
}

std::optional<std::string> readWhole(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType,
                                     std::size_t pieceSize) {
    std::string value;
    if (!readPieces(statement, column, cType, pieceSize, [&](std::string_view piece) { value.append(piece); }))
        return std::nullopt;
    return value;
}

}  // namespace odbc
