#include "catalogue_cursor.h"

#include <sqlext.h>

#include "db_connection.h"
#include "odbc/long_value.h"

namespace vumo {
namespace {

constexpr size_t kTextPiece = 256;

}  // namespace

CatalogueCursor::CatalogueCursor(DbConnection& connection) {
    try {
        statement_ = odbc::allocateStatement(connection.handle());
    } catch (const odbc::Error&) {
        // the cursor tells by its bool operator
    }
}

CatalogueCursor::Fetch CatalogueCursor::fetch() {
    const SQLRETURN rc = SQLFetch(handle());
    if (SQL_SUCCEEDED(rc)) return Fetch::Row;
    return rc == SQL_ERROR ? Fetch::Error : Fetch::End;
}

void CatalogueCursor::close() { SQLFreeStmt(handle(), SQL_CLOSE); }

std::optional<std::string> CatalogueCursor::text(SQLUSMALLINT column) {
    try {
        return odbc::readWhole(handle(), column, SQL_C_CHAR, kTextPiece);
    } catch (const odbc::Error&) {
        return std::nullopt;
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
