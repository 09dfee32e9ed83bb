/*
 * Builds one table of test rows twice over: as an INSERT that the database itself computes from a
 * row number i, and in C++ as the value each cell must then hold. createFixture takes the SQL
 * spellings from dialectOf and fills the table; a test passes what it read to sameValue beside
 * expectedValue for the same row and column. The rules for NULLs and lengths stand both in SQL and
 * in C++, so a change on one side has to be made on the other.
 */
#include "type_fixture.h"

#include <cmath>
#include <functional>

namespace ado::testing {
namespace {

using automation::Variant;

// True for rows 997 to 1002, 1994 and 1998 to 2002, so long values lie on both sides of rows 1000
// and 2000.
bool isLongRow(int i) { return i % 997 == 0 || (i >= 998 && i <= 1002) || (i >= 1998 && i <= 2002); }
// Row 997 gives 1500 + 997 = 2497 and row 1000 gives 70000. Row 26 gives 0, which leaves its bytes
// empty without being NULL.
int textLength(int i) { return i == 1000 ? 70000 : isLongRow(i) ? 1500 + i : i % 13; }
// Columns five apart share their NULL rows: 1 and 6 are both NULL on rows 1, 6, 11. Row 1000 hits
// column 5 but not 8 or 9, so both 70000-long values are really stored.
bool isNullIn(int i, int column) { return i % 5 == column % 5; }

// The functions take and return SQL text. An argument is spliced in as it stands, so a compound
// one brings its own parentheses.
struct Dialect {
    const char* longText;
    const char* longBinary;
    std::function<std::string(const std::string&, const std::string&)> concat;
    std::function<std::string(const std::string&)> text;   // n times 'x'
    std::function<std::string(const std::string&)> bytes;  // n times the letter 65 + i % 26
    std::function<std::string(const std::string&)> day;
    std::function<std::string(const std::string&)> stamp;
    std::function<std::string(const std::string&)> numbers;  // the rows 1 to n as column i
};

Dialect dialectOf(Source source) {
    auto pipes = [](const std::string& a, const std::string& b) { return a + " || " + b; };
    auto recursive = [](const std::string& n) {
        return "(WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + n +
               ") SELECT i FROM c) n";
    };
    if (source == Source::Postgres)
        return {"TEXT",
                "BYTEA",
                pipes,
                [](const std::string& n) { return "repeat('x', " + n + ")"; },
                [](const std::string& n) { return "convert_to(repeat(chr(65 + i % 26), " + n + "), 'UTF8')"; },
                [](const std::string& n) { return "DATE '2020-01-01' + " + n; },
                [](const std::string& n) { return "TIMESTAMP '2020-01-01' + " + n + " * INTERVAL '1 second'"; },
                [](const std::string& n) { return "generate_series(1, " + n + ") AS n(i)"; }};
    // The sequence's seq column is unsigned; without the cast, i - 100 would be out of range for
    // the rows below 100.
    if (source == Source::MariaDb)
        return {"LONGTEXT",
                "LONGBLOB",
                [](const std::string& a, const std::string& b) { return "CONCAT(" + a + ", " + b + ")"; },
                [](const std::string& n) { return "REPEAT('x', " + n + ")"; },
                [](const std::string& n) { return "CAST(REPEAT(CHAR(65 + i % 26), " + n + ") AS BINARY)"; },
                [](const std::string& n) { return "DATE_ADD('2020-01-01', INTERVAL " + n + " DAY)"; },
                [](const std::string& n) { return "TIMESTAMPADD(SECOND, " + n + ", '2020-01-01 00:00:00')"; },
                [](const std::string& n) { return "(SELECT CAST(seq AS SIGNED) AS i FROM seq_1_to_" + n + ") n"; }};
    // SQLite's hex of n zero bytes is 2n zeros, and each '00' becomes one letter: n = 3 gives
    // 000000, then xxx.
    return {
        "TEXT",
        "BLOB",
        pipes,
        [](const std::string& n) { return "replace(hex(zeroblob(" + n + ")), '00', 'x')"; },
        [](const std::string& n) { return "CAST(replace(hex(zeroblob(" + n + ")), '00', char(65 + i % 26)) AS BLOB)"; },
        [](const std::string& n) { return "date('2020-01-01', '+' || " + n + " || ' days')"; },
        [](const std::string& n) { return "datetime('2020-01-01 00:00:00', '+' || " + n + " || ' seconds')"; },
        recursive};
}

}  // namespace

void createFixture(Connection& connection, Source source) {
    const Dialect d = dialectOf(source);
    connection.execute(std::string("CREATE TABLE fixture (id INTEGER, small SMALLINT, big BIGINT, amount NUMERIC(12,3),"
                                   " ratio DOUBLE PRECISION, day DATE, stamp TIMESTAMP NULL, name VARCHAR(20), note ") +
                       d.longText + ", data " + d.longBinary + ")");
    auto nullable = [](int column, const std::string& value) {
        return "CASE WHEN i % 5 = " + std::to_string(column % 5) + " THEN NULL ELSE " + value + " END";
    };
    // The SQL twin of textLength; the two must agree for every row.
    const std::string length =
        "CASE WHEN i = 1000 THEN 70000 WHEN i % 997 = 0 OR i BETWEEN 998 AND 1002 OR i BETWEEN "
        "1998 AND 2002 THEN 1500 + i ELSE i % 13 END";
    // The parentheses in (i * 61) matter on SQLite, where || binds tighter than * and would
    // otherwise join '+' to i first.
    connection.execute("INSERT INTO fixture SELECT i, " + nullable(1, "i - 100") + ", " +
                       nullable(2, "i * 100000000000") + ", " + nullable(3, "i * 1.125") + ", " +
                       nullable(4, "i / 8.0") + ", " + nullable(5, d.day("i")) + ", " +
                       nullable(6, d.stamp("(i * 61)")) + ", " + nullable(7, d.concat("'Grüße '", "i")) + ", " +
                       nullable(8, d.concat(d.text(length), "i")) + ", " + nullable(9, d.bytes(length)) + " FROM " +
                       d.numbers(std::to_string(kFixtureRows)));
}

// The id column is kept out of the NULL rule, although isNullIn(5, 0) is true.
Variant expectedValue(int i, int column) {
    if (column > 0 && isNullIn(i, column)) return Variant::null();
    switch (column) {
    case 0: return Variant(std::int64_t{i});
    case 1: return Variant(std::int64_t{i - 100});
    case 2: return Variant(std::int64_t{i} * 100000000000);
    case 3: return Variant(i * 1.125);
    case 4: return Variant(i / 8.0);
    case 5: return Variant::date(43831.0 + i);  // 2020-01-01
    // i * 61 is a whole number of seconds, divided by a double to keep the fraction of a day. Row
    // 1417 is the first past midnight, at 86437 seconds.
    case 6: return Variant::date(43831.0 + i * 61 / 86400.0);
    case 7: return Variant("Grüße " + std::to_string(i));
    case 8: return Variant(std::string(static_cast<std::size_t>(textLength(i)), 'x') + std::to_string(i));
    default:
        return Variant(
            automation::ByteArray(static_cast<std::size_t>(textLength(i)), static_cast<std::uint8_t>(65 + i % 26)));
    }
}

::testing::AssertionResult sameValue(const Variant& expected, const Variant& actual, int column) {
    if (expected.isNull() || actual.isNull()) {
        if (expected.isNull() == actual.isNull()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "NULL expected: " << expected.isNull();
    }
    bool same = false;
    switch (column) {
    case 0:
    case 1:
    case 2: same = expected.toInt64() == actual.toInt64(); break;
    // Exact equality is enough here: multiples of 1.125 and of 1/8 have exact binary forms in this
    // range.
    case 3:
    case 4: same = expected.toDouble() == actual.toDouble(); break;
    case 5:
    // Half a second of tolerance absorbs the rounding of day fractions and still tells
    // neighbouring seconds apart.
    case 6: same = std::abs(expected.toDate() - actual.toDate()) < 0.5 / 86400; break;
    case 9: same = expected.toBytes() == actual.toBytes(); break;
    default: same = expected.toString() == actual.toString();
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected.toString().substr(0, 40) << ", read "
                                         << actual.toString().substr(0, 40);
}

}  // namespace ado::testing
