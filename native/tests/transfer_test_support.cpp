/*
 * Builds the tables that transfer tests move, runs transfers by a chosen road and checks what
 * arrived. A fixture table is filled through one connection and transferred to another; both are
 * then read back over ODBC as text, brought to a common form and compared value by value. The
 * settings behind roadSettings() and the list progressCalls outlive a single test, so the settings
 * are narrowed before a transfer and put back at tear-down. Log and record files are closed before
 * their text is checked.
 */
#include "transfer_test_support.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "connection_table.h"
#include "odbc/diagnostics.h"
#include "odbc/handle.h"
#include "odbc/long_value.h"
#include "odbc/result_columns.h"
#include "odbc/sql_types.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

std::string hexOf(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(bytes.size() * 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A plain char may be signed: without the cast a byte such as 0xFF would be negative and c
        // >> 4 would index before the table.
        const auto c = static_cast<unsigned char>(bytes[i]);
        text[2 * i] = kDigits[c >> 4];
        text[2 * i + 1] = kDigits[c & 0x0f];
    }
    return text;
}

// A 70,000-byte text with two-byte characters that chunks cut in the middle.
std::string longText() {
    std::string text;
    while (text.size() < 70000) text += "Läuft – ";
    // The phrase is 11 bytes in UTF-8, so the loop stops after 6364 copies, at 70,004 bytes. The
    // cut at 69,998 falls after "Läuf" in the last copy, between two characters, so the text stays
    // valid and its end shows whether the tail arrived.
    return text.substr(0, 69998) + "ok";
}

std::string longBinaryHex() {
    std::string bytes;
    // 7 and 256 share no factor, so each run of 256 bytes holds every byte value once, zero
    // included: 00, 07, 0E and so on.
    for (int i = 0; i < 40000; ++i) bytes += static_cast<char>((i * 7) % 256);
    return hexOf(bytes);
}

// Gives one VALUES entry in the order of fixtureColumns(), the order in which createFixture names
// the columns. Rows 1 to 4 are written out for limits, NULLs, empty values and quoting; later rows
// are computed from the id. withLongValues changes row 1 alone.
std::string rowValues(const TransferDialect& d, int id, bool withLongValues) {
    char line[512];
    switch (id) {
    case 1:
        return "(1, 32767, 1234567890.12, 3.141592653589793, '2024-02-29', '23:59:58', '2024-02-29 13:45:10', " +
               sqlText("Grüße – 東京") + ", " + d.binaryLiteral("00FF0041") + ", " +
               (withLongValues ? sqlText(longText()) : "NULL") + ", " +
               (withLongValues ? d.binaryLiteral(longBinaryHex()) : "NULL") + ")";
    case 2: return "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)";
    case 3:
        return "(3, -32768, -1234.56, 0, '1900-01-01', '00:00:00', '1999-12-31 00:00:00', '', " +
               d.binaryLiteral("00") + ", '', " + d.binaryLiteral("00") + ")";
    case 4:
        return "(4, 0, 0.01, -2.5e-10, '2000-01-01', '12:00:00', '2000-01-01 12:00:00', " +
               sqlText("it's \"q\" <x> & y") + ", NULL, " + sqlText("short, with 'quotes'") + ", NULL)";
    default:
        // Row 5 on SQLite gives (5, 5, 15.05, 5.25, '2021-06-06', '05:05:35', '2022-06-06
        // 05:15:05', 'row-5-ñ', X'054142', NULL, NULL). The remainders keep each part in range:
        // days run from 1 to 28, so they exist in every month.
        std::snprintf(line, sizeof line,
                      "(%d, %d, %d.%02d, %d.25, '2021-%02d-%02d', '%02d:%02d:%02d', '2022-%02d-%02d %02d:%02d:%02d', "
                      "'row-%d-ñ', %s, NULL, NULL)",
                      id, id % 1000, id * 3, id % 100, id, id % 12 + 1, id % 28 + 1, id % 24, id % 60, (id * 7) % 60,
                      id % 12 + 1, id % 28 + 1, id % 24, (id * 3) % 60, id % 60, id,
                      d.binaryLiteral(hexOf(std::string(1, static_cast<char>(id % 256)) + "AB")).c_str());
        return line;
    }
}

constexpr size_t kReadPiece = 4096;

// Parses and prints again so that spellings of one number agree: with "%.2f" both ".5" and "0.500"
// become "0.50".
std::string numberText(const std::string& text, const char* format) {
    char out[64];
    std::snprintf(out, sizeof out, format, std::strtod(text.c_str(), nullptr));
    return out;
}

}  // namespace

std::string sqlText(const std::string& text) {
    std::string out = "'";
    out.reserve(text.size() + 2);
    for (char c : text) {
        out += c;
        if (c == '\'') out += c;
    }
    return out + "'";
}

std::string serverPairName(const ::testing::TestParamInfo<ServerPair>& info) { return info.param.name; }

void PrintTo(const ServerPair& pair, std::ostream* out) { *out << pair.name; }

std::string TransferDialect::binaryLiteral(const std::string& hex) const {
    // PostgreSQL reads X'...' as a bit string, so bytes have to go through decode there.
    if (server == Server::Postgres) return "decode('" + hex + "', 'hex')";
    return "X'" + hex + "'";
}

// The values fill the struct by position, so a field added or moved there must be matched in each
// case. The last value, true for PostgreSQL alone, makes arrayColumnList leave out the short
// binary column when that server is the source.
TransferDialect transferDialect(Server server) {
    switch (server) {
    case Server::Sqlite:
        return {server, "SQLite", "DOUBLE", "TIMESTAMP", "TEXT", "VARBINARY(16)", "LONGVARBINARY", false};
    case Server::Postgres:
        return {server, "PostgreSQL", "DOUBLE PRECISION", "TIMESTAMP", "TEXT", "BYTEA", "BYTEA", true};
    case Server::MariaDb:
        return {server, "MariaDB", "DOUBLE", "DATETIME", "LONGTEXT", "VARBINARY(16)", "LONGBLOB", false};
    }
    return {};
}

// The order must match the values in rowValues; a new column also needs its place in
// createEmptyFixture. The two flags are isLong, then isBinary.
const std::vector<FixtureColumn>& fixtureColumns() {
    static const std::vector<FixtureColumn> columns = {
        {"id", Kind::Integer, false, false},     {"small", Kind::Integer, false, false},
        {"amount", Kind::Decimal, false, false}, {"ratio", Kind::Float, false, false},
        {"on_day", Kind::Date, false, false},    {"clock", Kind::Time, false, false},
        {"stamp", Kind::Stamp, false, false},    {"name", Kind::Text, false, false},
        {"code", Kind::Binary, false, true},     {"note", Kind::Text, true, false},
        {"picture", Kind::Binary, true, true},
    };
    return columns;
}

// Lists the columns without long data: from SQLite it ends in "name, code", from PostgreSQL, whose
// binary type counts as long, in "name".
std::string arrayColumnList(const TransferDialect& source) {
    std::string list;
    for (const FixtureColumn& column : fixtureColumns()) {
        if (column.isLong || (column.isBinary && source.binaryIsLong)) continue;
        list += (list.empty() ? "" : ", ") + std::string(column.name);
    }
    return list;
}

std::string allColumnList() {
    std::string list;
    for (const FixtureColumn& column : fixtureColumns()) list += (list.empty() ? "" : ", ") + std::string(column.name);
    return list;
}

// Splits at each comma and drops leading blanks, so it suits plain names only: an expression with
// a comma would count as two, and a piece made of blanks alone makes substr throw.
std::vector<std::string> columnNames(const std::string& columnList) {
    std::vector<std::string> names;
    std::stringstream in(columnList);
    std::string name;
    while (std::getline(in, name, ',')) names.push_back(name.substr(name.find_first_not_of(' ')));
    return names;
}

std::string insertStatement(const std::string& table, const std::string& columnList) {
    std::string markers;
    for (size_t i = 0; i < columnNames(columnList).size(); ++i) markers += i == 0 ? "?" : ", ?";
    return "INSERT INTO " + table + " (" + columnList + ") VALUES (" + markers + ")";
}

::testing::AssertionResult createEmptyFixture(int32_t conn, const TransferDialect& d, const std::string& table) {
    // The result is ignored, because on first use there is no table to drop. Dropping first lets a
    // test call this again for the same name and start empty.
    executeSql(conn, "DROP TABLE " + table);
    return executeSql(conn, "CREATE TABLE " + table +
                                " (id INTEGER PRIMARY KEY, small SMALLINT, amount NUMERIC(12,2), ratio " + d.floatType +
                                ", on_day DATE, clock TIME, stamp " + d.stampType + ", name VARCHAR(40), code " +
                                d.binaryType + ", note " + d.longTextType + ", picture " + d.longBinaryType + ")");
}

::testing::AssertionResult createFixture(int32_t conn, const TransferDialect& d, const std::string& table, int rows,
                                         bool withLongValues) {
    ::testing::AssertionResult created = createEmptyFixture(conn, d, table);
    if (!created) return created;
    const std::string head = "INSERT INTO " + table + " (" + allColumnList() + ") VALUES ";
    // A hundred rows go to a statement: 1203 rows take 13 INSERTs, the last with ids 1201 to 1203.
    // Zero rows run none and still count as success.
    for (int first = 1; first <= rows; first += 100) {
        std::string values;
        for (int id = first; id < first + 100 && id <= rows; ++id) {
            if (!values.empty()) values += ", ";
            values += rowValues(d, id, withLongValues);
        }
        ::testing::AssertionResult inserted = executeSql(conn, head + values);
        if (!inserted) return inserted;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult fillLongColumnsOfGeneratedRows(int32_t conn, const std::string& table) {
    // Generated rows have NULL in both long columns; this gives them short values, such as 'long
    // 1250' for row 1250, and leaves rows 1 to 4 alone. The statement is in SQLite's syntax, and
    // the callers here pass SQLite connections.
    return executeSql(conn, "UPDATE " + table + " SET note = 'long ' || id, picture = X'0102' WHERE id > 4");
}

// Values come back as text, binary ones as upper-case hex, and NULL as an empty optional, so NULL
// and '' stay apart. A closed channel or an ODBC error is recorded as a test failure, not thrown,
// and the rows read so far are returned.
Rows readRows(int32_t conn, const std::string& sql) {
    Rows rows;
    DbConnection* connection = connectionTable().find(conn);
    if (connection == nullptr) {
        ADD_FAILURE() << "channel " << conn << " is not open";
        return rows;
    }
    try {
        const odbc::StatementHandle statement = odbc::allocateStatement(connection->handle());
        std::string text = sql;
        odbc::check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), statement,
                    "SQLExecDirect");
        std::vector<bool> binary;
        for (const odbc::ResultColumn& column : odbc::describeResult(statement.get()))
            binary.push_back(odbc::isBinaryType(column.sqlType));
        while (odbc::check(SQLFetch(statement.get()), statement, "SQLFetch") != SQL_NO_DATA) {
            Row& row = rows.emplace_back();
            for (SQLUSMALLINT i = 1; i <= binary.size(); ++i) {
                const bool bytes = binary[i - 1];
                // Small pieces: psqlODBC pads the rest of a character buffer with zeros on every
                // call, and nearly every value here is short.
                const auto value = odbc::readWhole(statement.get(), i, bytes ? SQL_C_BINARY : SQL_C_CHAR, kReadPiece);
                if (!value)
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(bytes ? hexOf(*value) : *value);
            }
        }
    } catch (const odbc::Error& failure) {
        ADD_FAILURE() << sql << ": " << failure.firstMessage();
    }
    return rows;
}

// Servers and drivers spell equal values differently, so each is reduced by its column's kind.
// Each name must be a fixture column: an unknown one adds no kind, and the kinds after it would be
// applied to the wrong values.
Rows normalized(Rows rows, const std::vector<std::string>& columns) {
    std::vector<Kind> kinds;
    for (const std::string& name : columns) {
        for (const FixtureColumn& column : fixtureColumns()) {
            if (name == column.name) kinds.push_back(column.kind);
        }
    }
    for (Row& row : rows) {
        for (size_t i = 0; i < row.size() && i < kinds.size(); ++i) {
            if (!row[i]) continue;
            std::string& value = *row[i];
            switch (kinds[i]) {
            case Kind::Integer: value = numberText(value, "%.0f"); break;
            case Kind::Decimal: value = numberText(value, "%.2f"); break;
            // 3.141592653589793 becomes 3.14159265359; a difference beyond twelve significant
            // digits goes unseen here.
            case Kind::Float: value = numberText(value, "%.12g"); break;
            case Kind::Date: value = value.substr(0, 10); break;
            case Kind::Time: value = value.substr(0, 8); break;
            // Keeps the date and the time to the second: "2024-02-29 13:45:10.000" loses its
            // fraction.
            case Kind::Stamp: value = value.substr(0, 19); break;
            case Kind::Text:
            case Kind::Binary: break;
            }
        }
    }
    return rows;
}

::testing::AssertionResult sameRows(int32_t sourceConn, const std::string& sourceQuery, int32_t targetConn,
                                    const std::string& targetQuery, const std::string& columnList) {
    const std::vector<std::string> names = columnNames(columnList);
    // Rows are paired by position, so both queries need the same order. Two failed reads would
    // both be empty and compare equal, but readRows has failed the test by then.
    const Rows expected = normalized(readRows(sourceConn, sourceQuery), names);
    const Rows actual = normalized(readRows(targetConn, targetQuery), names);
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " rows instead of " << expected.size();
    for (size_t r = 0; r < expected.size(); ++r) {
        for (size_t c = 0; c < names.size(); ++c) {
            if (actual[r][c] == expected[r][c]) continue;
            return ::testing::AssertionFailure()
                   << "row " << r + 1 << ", column " << names[c] << ": " << actual[r][c].value_or("NULL").substr(0, 80)
                   << " instead of " << expected[r][c].value_or("NULL").substr(0, 80);
        }
    }
    return ::testing::AssertionSuccess();
}

std::string fileText(const std::string& path) {
    // Binary mode keeps "\r\n" as two characters on every platform, and the log checks count that
    // pair. A file that cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

const char* exportName(Export which) {
    switch (which) {
    case Export::Data: return "TransferData";
    case Export::BlobData: return "TransferBlobData";
    case Export::ChosenData: return "TransferChosenData";
    }
    return "?";
}

int32_t transferBy(Export which, const std::string& write, int32_t targetConn, const std::string& read,
                   const std::string& from, int32_t sourceConn, int32_t& ok, int32_t& bad) {
    switch (which) {
    case Export::Data: return TransferData(write.c_str(), targetConn, read.c_str(), sourceConn, &ok, &bad);
    case Export::BlobData: return TransferBlobData(write.c_str(), targetConn, read.c_str(), sourceConn, &ok, &bad);
    case Export::ChosenData:
        // A WHERE clause is appended, so read must not bring a WHERE or ORDER BY of its own. The
        // last query supplies the ids; from serves this case alone.
        return TransferChosenData(write.c_str(), targetConn, (read + " WHERE id = ?").c_str(), sourceConn,
                                  ("SELECT id FROM " + from + " ORDER BY id").c_str(), sourceConn, &ok, &bad);
    }
    return 0;
}

void commitEvery(int32_t rowsPerGroup) {
    roadSettings().rowsPerGroup = rowsPerGroup;
    // A limit of one byte ends each COPY after a single row set, so rowsPerGroup decides how many
    // share a transaction: 1000 rows are two sets of 500.
    roadSettings().copyGroupBytes = 1;
}

void openOnly(Road road, int32_t rowsPerGroup) {
    // Assigning a whole RoadSettings discards what an earlier call set, so commitEvery has to come
    // after it. For ParameterArrays each switch set here is off, which leaves the arrays.
    roadSettings() = RoadSettings{road == Road::Copy, road == Road::MultiRow};
    commitEvery(rowsPerGroup);
    roadSettings().mariaDbRowsets = road == Road::MultiRow ? MariaDbRowsets::MultiRowInsert : MariaDbRowsets::Measured;
    roadSettings().sqliteFile = road == Road::SqliteFile;
    roadSettings().attach = road == Road::Attached;
}

int64_t rowsBy(Road road, const RoadUse& use) {
    switch (road) {
    case Road::Copy: return use.copied;
    case Road::MultiRow: return use.multiRow;
    case Road::ParameterArrays: return use.parameterArrays;
    case Road::SqliteFile: return use.sqliteFile;
    case Road::Attached: return use.attached;
    }
    return 0;
}

int64_t allRows(const RoadUse& use) {
    // setUpdated has no Road in rowsBy, so this total can exceed the sum over the roads.
    return use.copied + use.multiRow + use.parameterArrays + use.setUpdated + use.sqliteFile + use.attached;
}

void PrintTo(const RoadCase& c, std::ostream* out) { *out << c.name; }
std::string roadCaseName(const ::testing::TestParamInfo<RoadCase>& info) { return info.param.name; }

void TransferRoad::SetUp() {
    useFreshFiles();
    OPEN_SIDE(source_, Server::Sqlite);
    OPEN_SIDE(target_, GetParam().server);
    openOnly(GetParam().road);
}

void TransferRoad::TearDown() {
    // The settings outlast the test; left narrowed, they would steer the transfers of the next
    // one.
    roadSettings() = RoadSettings{};
    closeFiles();
}

Moved TransferRoad::transfer(const std::string& to, const std::string& from, const std::string& columns) {
    Moved moved;
    moved.result = TransferData(insertStatement(to, columns).c_str(), target_.conn(),
                                ("SELECT " + columns + " FROM " + from).c_str(), source_.conn(), &moved.ok, &moved.bad);
    return moved;
}

::testing::AssertionResult TransferRoad::sameTables(const std::string& from, const std::string& to,
                                                    const std::string& columns) {
    return sameRows(source_.conn(), "SELECT " + columns + " FROM " + from + " ORDER BY id", target_.conn(),
                    "SELECT " + columns + " FROM " + to + " ORDER BY id", columns);
}

// The target already holds key 1250 of the 2500 sent, so 2499 rows are written and one is refused;
// the counts, the table, the log and both record files must agree on that. A failed ASSERT leaves
// this helper only, not the test that called it.
void TransferRoad::expectTheTakenKeyAloneRefused(bool withLongValues) {
    const std::string from = source_.table("road_dup_src"), to = target_.table("road_dup_dst");
    ASSERT_TRUE(createFixture(source_.conn(), source_.dialect, from, 2500, withLongValues));
    if (withLongValues) {
        ASSERT_TRUE(fillLongColumnsOfGeneratedRows(source_.conn(), from));
    }
    ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
    ASSERT_TRUE(executeSql(target_.conn(), "INSERT INTO " + to + " (id, name) VALUES (1250, 'taken')"));
    ASSERT_EQ(OpenLogFile(path("dup.log").c_str()), 0);
    const char* fields = withLongValues ? "id, note" : "id";
    ASSERT_EQ(SetLogFields(fields), 0);
    ASSERT_EQ(OpenBadRecordFile(path("bad.xml").c_str(), fields), 0);
    ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "id"), 0);

    const Moved moved = transfer(to, from, withLongValues ? allColumnList() : arrayColumnList(source_.dialect));
    ASSERT_GE(moved.result, 0) << lastSqlError(target_.conn());
    closeFiles();
    EXPECT_EQ(moved.ok, 2499);
    EXPECT_EQ(moved.bad, 1);
    const RoadUse use = lastRoadUse();
    EXPECT_EQ(allRows(use), 2499);
    // By COPY the bad row's transaction goes by statement, and the one sent while it was refused
    // is rolled back and follows it: the first of the three transactions keeps to the road.
    const int64_t kept = GetParam().road == Road::Copy ? 1000 : 1500;
    EXPECT_GE(rowsBy(GetParam().road, use), kept) << "the row sets without the bad row keep to the road";
    const Rows ids = readRows(target_.conn(), "SELECT id, name FROM " + to + " ORDER BY id");
    ASSERT_EQ(ids.size(), 2500u) << "each key once";
    // The keys are 1 to 2500 in order, so index 1249 is id 1250; its name shows that the row
    // already there was not overwritten.
    EXPECT_EQ(ids[1249][1], std::optional<std::string>("taken"));
    const std::string log = fileText(path("dup.log"));
    EXPECT_EQ(occurrences(log, "\r\n"), 1u) << log;
    EXPECT_EQ(log.find(withLongValues ? "1250, long 1250" : "1250"), 0u) << log;
    const std::string bad = fileText(path("bad.xml"));
    EXPECT_EQ(occurrences(bad, "<z:row "), 1u);
    EXPECT_EQ(occurrences(bad, withLongValues ? "id='1250' note='long 1250'" : "id='1250'"), 1u) << bad;
    EXPECT_EQ(occurrences(fileText(path("ok.xml")), "<z:row "), 2499u);
    EXPECT_EQ(occurrences(fileText(path("ok.xml")), "id='1250'"), 0u);
}

// The source fails partway, at row 2200 of 2500. Rows committed before that must stay and be
// counted: ok, the rows in the table and the entries in the record file have to be the same
// number.
void TransferRoad::expectWhatWasWrittenCountedWhenTheSourceFails(bool withLongValues) {
    Side file;
    file.channel = std::make_unique<OpenChannel>(freshSqliteFile());
    ASSERT_GE(file.conn(), 0) << lastSqlError(-1);
    file.dialect = transferDialect(Server::Sqlite);
    const std::string from = file.table("failing_src"), to = target_.table("failing_dst");
    ASSERT_TRUE(createFixture(file.conn(), file.dialect, from, 2500, withLongValues));
    if (withLongValues) {
        ASSERT_TRUE(fillLongColumnsOfGeneratedRows(file.conn(), from));
    }
    ASSERT_TRUE(createEmptyFixture(target_.conn(), target_.dialect, to));
    ASSERT_EQ(OpenOkRecordFile(path("ok.xml").c_str(), "id"), 0);
    const std::string longColumns = withLongValues ? ", note, picture" : "";
    // The subtraction gives the smallest 64-bit integer, whose absolute value does not fit in 64
    // bits, so SQLite ends the query with an overflow error. CASE evaluates it for id 2200 alone,
    // and ORDER BY id puts 2199 good rows before it.
    const std::string read = "SELECT id, CASE WHEN id = 2200 THEN abs(-9223372036854775807 - 1) ELSE name END" +
                             longColumns + " FROM " + from + " ORDER BY id";
    int32_t ok = -1, bad = -1;
    const int32_t result = TransferData(insertStatement(to, "id, name" + longColumns).c_str(), target_.conn(),
                                        read.c_str(), file.conn(), &ok, &bad);
    closeFiles();
    EXPECT_LT(result, 0);
    EXPECT_EQ(bad, 0);
    EXPECT_GE(ok, 1000) << "the row sets before the failing one were written";
    EXPECT_EQ(readRows(target_.conn(), "SELECT id FROM " + to).size(), static_cast<size_t>(ok));
    EXPECT_EQ(occurrences(fileText(path("ok.xml")), "<z:row "), static_cast<size_t>(ok));
}

// Reports pile up here across transfers, so a test clears the list before the transfer it looks
// at.
std::vector<std::pair<int32_t, int32_t>> progressCalls;

int32_t recordProgress(int32_t count, int32_t phase) {
    progressCalls.emplace_back(count, phase);
    return 0;
}

void TransferFixture::useFreshFiles() { folder_ = tarnwick::testing::makeTempFolder("vumo-transfer-") + "/"; }

// A test may call this before reading its files, and TearDown calls it again, so it has to work
// with nothing open. It withdraws recordProgress only; a test with its own callback withdraws that
// itself.
void TransferFixture::closeFiles() {
    CloseLogFile();
    CloseOkRecordFile();
    CloseBadRecordFile();
    VumoUnadvise(recordProgress);
}

std::string Side::table(const std::string& stem) {
    // The name is noted before the table exists, so the destructor also tries to drop a table
    // whose creation failed.
    tables.push_back(uniqueTableName(stem));
    return tables.back();
}

Side::~Side() {
    // This body runs before the members are destroyed, so the channel is still open for the drops.
    // A Side that was never opened, or failed to open, is skipped.
    if (!channel || channel->handle() < 0) return;
    for (const std::string& t : tables) ExecuteDirect(conn(), ("DROP TABLE " + t).c_str());
}

}  // namespace vumo::testing
