/*
 * Moves rows from one ODBC connection to another through a single set of column buffers, so a
 * fetched array goes out as insert parameters without being copied in between. All binding is done
 * once before the loop. Each pass then fetches an array, sets the parameter count to the rows
 * fetched, executes the prepared insert and commits.
 */
#include "bare_odbc_copy.h"

#include "bare_odbc.h"

#include <stdexcept>
#include <vector>

namespace {

using bench::checkOdbc;

constexpr SQLULEN kRows = 500;

// The column arrays, bound to the source's result and to the target's parameters alike.
struct Arrays {
    std::vector<SQLINTEGER> id = std::vector<SQLINTEGER>(kRows);
    // 41 bytes a row: 40 characters and the terminating null. The same width must be passed as
    // buffer length in both binds, since the driver steps from row to row by it.
    std::vector<char> name = std::vector<char>(kRows * 41);
    std::vector<char> amount = std::vector<char>(kRows * 20);
    std::vector<SQL_TIMESTAMP_STRUCT> stamp = std::vector<SQL_TIMESTAMP_STRUCT>(kRows);
    std::vector<char> note = std::vector<char>(kRows * 201);
    std::vector<SQLLEN> indicators = std::vector<SQLLEN>(kRows * 5);
    // Each column owns a run of kRows indicators, so column 2 starts at element 1000. Numbering is
    // from 0 here but from 1 in the ODBC binds. A null fetched into a run is inserted as null,
    // because both statements share it.
    SQLLEN* indicator(int column) { return indicators.data() + column * kRows; }
};

}  // namespace

int64_t bareArrayCopy(const std::string& sourceConnection, const std::string& targetConnection,
                      const std::string& select, const std::string& insert) {
    bench::OdbcConnection source(sourceConnection), target(targetConnection);
    bench::OdbcStatement readStatement(source), writeStatement(target);
    SQLHSTMT reader = readStatement.handle, writer = writeStatement.handle;
    // Keeps an array's inserts in one transaction until SQLEndTran in the loop.
    SQLSetConnectAttr(target.dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    Arrays a;
    SQLULEN fetched = 0, processed = 0;
    SQLSetStmtAttr(reader, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(reader, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRows), 0);
    SQLSetStmtAttr(reader, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLSetStmtAttr(writer, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(writer, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    // ODBC takes non-const text, hence the local copies.
    std::string read = select, write = insert;
    checkOdbc(SQLExecDirect(reader, reinterpret_cast<SQLCHAR*>(read.data()), SQL_NTS), SQL_HANDLE_STMT, reader,
              "select");
    checkOdbc(SQLPrepare(writer, reinterpret_cast<SQLCHAR*>(write.data()), SQL_NTS), SQL_HANDLE_STMT, writer,
              "prepare");
    SQLBindCol(reader, 1, SQL_C_SLONG, a.id.data(), 0, a.indicator(0));
    SQLBindCol(reader, 2, SQL_C_CHAR, a.name.data(), 41, a.indicator(1));
    SQLBindCol(reader, 3, SQL_C_CHAR, a.amount.data(), 20, a.indicator(2));
    SQLBindCol(reader, 4, SQL_C_TYPE_TIMESTAMP, a.stamp.data(), sizeof(SQL_TIMESTAMP_STRUCT), a.indicator(3));
    SQLBindCol(reader, 5, SQL_C_CHAR, a.note.data(), 201, a.indicator(4));
    SQLBindParameter(writer, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, a.id.data(), 0, a.indicator(0));
    SQLBindParameter(writer, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, a.name.data(), 41, a.indicator(1));
    SQLBindParameter(writer, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_NUMERIC, 12, 2, a.amount.data(), 20, a.indicator(2));
    SQLBindParameter(writer, 4, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, a.stamp.data(), 0,
                     a.indicator(3));
    SQLBindParameter(writer, 5, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 200, 0, a.note.data(), 201, a.indicator(4));
    int64_t copied = 0;
    for (;;) {
        const SQLRETURN rc = SQLFetchScroll(reader, SQL_FETCH_NEXT, 0);
        // The normal end of the result, tested before checkOdbc; an empty select ends here with 0
        // copied.
        if (rc == SQL_NO_DATA) break;
        checkOdbc(rc, SQL_HANDLE_STMT, reader, "fetch");
        // The last array may be short: 1,200 rows go as 500, 500 and 200. Without this, rows left
        // over from the previous fetch would be inserted again.
        SQLSetStmtAttr(writer, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(fetched), 0);
        checkOdbc(SQLExecute(writer), SQL_HANDLE_STMT, writer, "insert");
        checkOdbc(SQLEndTran(SQL_HANDLE_DBC, target.dbc, SQL_COMMIT), SQL_HANDLE_DBC, target.dbc, "commit");
        copied += static_cast<int64_t>(fetched);
    }
    return copied;
}
