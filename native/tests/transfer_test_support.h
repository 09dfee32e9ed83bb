#pragma once
// Helpers of the transfer tests: one fixture table written in each server's own SQL, its
// rows read back through plain ODBC (long values too) and compared value by value.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vumo_test_support.h"

namespace vumo::testing {

using Row = std::vector<std::optional<std::string>>;
using Rows = std::vector<Row>;

// The SQL types and literals of one server.
struct TransferDialect {
    Server server;
    const char* name;
    const char* floatType;
    const char* stampType;
    const char* longTextType;
    const char* binaryType;
    const char* longBinaryType;
    bool binaryIsLong;  // its short binary type is a long type to the driver (PostgreSQL's bytea)
    std::string binaryLiteral(const std::string& hex) const;
};

TransferDialect transferDialect(Server server);

// The fixture's columns, in order.
enum class Kind { Integer, Decimal, Float, Date, Time, Stamp, Text, Binary };
struct FixtureColumn {
    const char* name;
    Kind kind;
    bool isLong;      // long text or long binary
    bool isBinary;
};
const std::vector<FixtureColumn>& fixtureColumns();

// The column list of the fixture's columns that the array path moves from that source
// (no long column, no binary column the source's driver reports as long).
std::string arrayColumnList(const TransferDialect& source);
std::string allColumnList();
std::string insertStatement(const std::string& table, const std::string& columnList);

// Creates the fixture table (dropping one of that name) and fills it with rows 1 to rows:
// rows 1 to 4 special (every type, NULLs, quotes, non-ASCII, long values of 70,000
// characters and 40,000 bytes when withLongValues), the others generated.
::testing::AssertionResult createFixture(int32_t conn, const TransferDialect& dialect, const std::string& table,
                                         int rows, bool withLongValues);
// The same table, empty.
::testing::AssertionResult createEmptyFixture(int32_t conn, const TransferDialect& dialect, const std::string& table);

// Every row of a query through plain ODBC: values as character text, binary values as
// upper-case hexadecimal; NULL as none.
Rows readRows(int32_t conn, const std::string& sql);

// The fixture's values made comparable across servers (numbers, dates and times written one
// way); columns is the list of fixture column names the rows hold.
Rows normalized(const Rows& rows, const std::vector<std::string>& columns);

std::vector<std::string> columnNames(const std::string& columnList);

}  // namespace vumo::testing
