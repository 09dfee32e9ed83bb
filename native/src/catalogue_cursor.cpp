/*
 * Wraps one ODBC statement whose driver errors end as a false bool, Fetch::Error or none instead
 * of an exception. A caller tests the cursor, runs a catalogue function on its handle, then
 * alternates fetch with column reads of the current row. CatalogueFile and the two text helpers
 * turn those values into output lines.
 */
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
    try {
        return odbc::check(SQLFetch(handle()), statement_, "SQLFetch") == SQL_NO_DATA ? Fetch::End : Fetch::Row;
    } catch (const odbc::Error&) {
        return Fetch::Error;
    }
}

// Drops the pending result but keeps the statement handle; SQL_CLOSE is also accepted when no
// cursor is open.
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
    try {
        const SQLRETURN rc =
            odbc::check(SQLGetData(handle(), column, SQL_C_SLONG, &value, 0, &length), statement_, "SQLGetData");
        // A NULL is told only by the indicator: without this test it would come back as the 0 that
        // value starts with.
        if (rc == SQL_NO_DATA || length == SQL_NULL_DATA) return std::nullopt;
    } catch (const odbc::Error&) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

void CatalogueFile::line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file_.get());
    std::fwrite("\r\n", 1, 2, file_.get());
}

std::string_view nullableFlag(std::optional<int32_t> nullable) { return nullable && *nullable == 0 ? "N" : "Y"; }

std::string numberText(std::optional<int32_t> value) { return value ? std::to_string(*value) : std::string(); }

}  // namespace vumo
