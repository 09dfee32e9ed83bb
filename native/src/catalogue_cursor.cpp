#include "catalogue_cursor.h"

#include <sqlext.h>

#include <vector>

#include "db_connection.h"

namespace vumo {

CatalogueCursor::CatalogueCursor(DbConnection& connection) {
    SQLHANDLE handle = SQL_NULL_HSTMT;
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &handle)))
        statement_ = StatementHandle(handle);
}

CatalogueCursor::Fetch CatalogueCursor::fetch() {
    const SQLRETURN rc = SQLFetch(handle());
    if (SQL_SUCCEEDED(rc)) return Fetch::Row;
    return rc == SQL_ERROR ? Fetch::Error : Fetch::End;
}

void CatalogueCursor::close() { SQLFreeStmt(handle(), SQL_CLOSE); }

std::optional<std::string> CatalogueCursor::text(SQLUSMALLINT column) {
    std::string value;
    std::vector<char> chunk(256);
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN rc =
            SQLGetData(handle(), column, SQL_C_CHAR, chunk.data(), static_cast<SQLLEN>(chunk.size()), &length);
        if (rc == SQL_NO_DATA) return value;
        if (!SQL_SUCCEEDED(rc) || length == SQL_NULL_DATA) return std::nullopt;
        const bool more = length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(chunk.size());
        value.append(chunk.data(), more ? chunk.size() - 1 : static_cast<size_t>(length));
        if (!more) return value;
    }
}

std::optional<int32_t> CatalogueCursor::number(SQLUSMALLINT column) {
    SQLINTEGER value = 0;
    SQLLEN length = 0;
    const SQLRETURN rc = SQLGetData(handle(), column, SQL_C_SLONG, &value, 0, &length);
    if (!SQL_SUCCEEDED(rc) || length == SQL_NULL_DATA) return std::nullopt;
    return static_cast<int32_t>(value);
}

void CatalogueFile::line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file_.get());
    std::fwrite("\r\n", 1, 2, file_.get());
}

std::string_view nullableFlag(std::optional<int32_t> nullable) { return nullable && *nullable == 0 ? "N" : "Y"; }

std::string numberText(std::optional<int32_t> value) { return value ? std::to_string(*value) : std::string(); }

}  // namespace vumo
