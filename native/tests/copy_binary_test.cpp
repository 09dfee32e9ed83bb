// COPY's binary form: numeric values written as the server's base-10000 digits, and a table of
// every type the form carries moved from a SQLite file into PostgreSQL by the binary form and by
// the text form, which must leave the rows that the driver's reading and statements leave;
// which rows and row sets take the binary form. A column whose values COPY cannot take sends
// the table's rows by INSERT, every row arriving, and the log says why.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "copy_binary.h"
#include "transfer_roads.h"
#include "transfer_test_support.h"
#include "vumo/vumo.h"

namespace vumo::testing {
namespace {

constexpr uint32_t kNumericType = 1700;

// The 16-bit numbers of a numeric value's binary form after its length: digit count, weight,
// sign, digits after the point, then the base-10000 digits.
std::vector<int> numericWords(const std::string& text) {
    ColumnBuffer buffer(1, static_cast<int32_t>(text.size()) + 1, 12);
    std::memcpy(buffer.element(0), text.data(), text.size());
    buffer.indicator(0) = static_cast<SQLLEN>(text.size());
    std::string out;
    const uint32_t types[] = {kNumericType};
    if (!appendBinaryCopyRows(out, std::span<const ColumnBuffer>(&buffer, 1), 1, types)) return {};
    std::vector<int> words;
    // After the field count (2 bytes) and the value's length (4 bytes).
    for (size_t at = 6; at + 1 < out.size(); at += 2)
        words.push_back(
            static_cast<int16_t>((static_cast<unsigned char>(out[at]) << 8) | static_cast<unsigned char>(out[at + 1])));
    return words;
}

TEST(BinaryCopyNumeric, DecimalTextsBecomeBase10000Digits) {
    struct Case {
        const char* text;
        std::vector<int> words;  // empty: refused
    };
    for (const Case& c : std::vector<Case>{
             {"123.45", {2, 0, 0, 2, 123, 4500}},
             {"-12.5", {2, 0, 0x4000, 1, 12, 5000}},
             {"10000", {1, 1, 0, 0, 1}},
             {"0.0001", {1, -1, 0, 4, 1}},
             {".5", {1, -1, 0, 1, 5000}},
             {"007.00", {1, 0, 0, 2, 7}},
             {"0", {0, 0, 0, 0}},
             {"-0.00", {0, 0, 0, 2}},
             {"+99999999.9999", {3, 1, 0, 4, 9999, 9999, 9999}},
             {"1e5", {}},
             {"NaN", {}},
             {" 1", {}},
             {"1.2.3", {}},
             {"", {}},
         })
        EXPECT_EQ(numericWords(c.text), c.words) << c.text;
}

ColumnBuffer stampBuffer(const SQL_TIMESTAMP_STRUCT& stamp) {
    ColumnBuffer buffer(1, 0, 11);
    std::memcpy(buffer.element(0), &stamp, sizeof stamp);
    buffer.indicator(0) = sizeof stamp;
    return buffer;
}

// A timestamp goes in binary form only where its text would be the same moment: none that is
// no date, no fraction finer than the column's microseconds.
TEST(BinaryCopyTimestamp, OnlyMomentsWhoseTextIsTheSame) {
    struct Case {
        const char* what;
        SQL_TIMESTAMP_STRUCT stamp;
        bool carried;
    };
    const Case cases[] = {
        {"a plain moment", {2024, 3, 5, 10, 11, 12, 345000}, true},
        {"the last microsecond of 9999", {9999, 12, 31, 23, 59, 59, 999999000}, true},
        {"February 30", {2024, 2, 30, 10, 0, 0, 0}, false},
        {"a month 0", {2024, 0, 5, 10, 0, 0, 0}, false},
        {"hour 24", {2024, 3, 5, 24, 0, 0, 0}, false},
        {"year 0", {0, 3, 5, 10, 0, 0, 0}, false},
        {"a nanosecond", {2024, 3, 5, 10, 11, 12, 123456789}, false},
        {"a whole second as fraction", {2024, 3, 5, 10, 11, 12, 1000000000}, false},
    };
    const uint32_t types[] = {1114};
    for (const Case& c : cases) {
        const ColumnBuffer buffer = stampBuffer(c.stamp);
        std::string out = "kept";
        EXPECT_EQ(appendBinaryCopyRows(out, std::span<const ColumnBuffer>(&buffer, 1), 1, types), c.carried) << c.what;
        if (!c.carried) {
            EXPECT_EQ(out, "kept") << c.what;
        }
    }
}

// Plain rows take the binary form where it stores what the text form would; a whole number
// into a boolean column keeps the text form, which refuses numbers other than 0 and 1.
TEST(BinaryCopyChoice, PlainRowsGoInBinaryWhereTheFormsAgree) {
    std::vector<ColumnBuffer> buffers;
    buffers.emplace_back(1, 0, int16_t{4});
    buffers.emplace_back(1, 20, int16_t{12});
    buffers.emplace_back(1, 0, int16_t{11});
    const uint32_t plain[] = {23, 1043, 1114}, intoBoolean[] = {16, 1043, 1114}, intoDate[] = {23, 1043, 1082};
    EXPECT_TRUE(copiesInBinary(buffers, plain));
    EXPECT_FALSE(copiesInBinary(buffers, intoBoolean));
    EXPECT_FALSE(copiesInBinary(buffers, intoDate)) << "no binary form of a date is written";
    roadSettings().copyFormat = CopyFormat::Text;
    EXPECT_FALSE(copiesInBinary(buffers, plain));
    roadSettings().copyFormat = CopyFormat::Binary;
    EXPECT_TRUE(copiesInBinary(buffers, intoBoolean));
    roadSettings() = RoadSettings{};
}

// Every type the binary form carries, with the values at its edges.
class BinaryCopyTest : public ::testing::Test, public TransferFixture {
protected:
    void SetUp() override {
        useFreshFiles();
        OPEN_SIDE(source_, Server::Sqlite);
        OPEN_SIDE(target_, Server::Postgres);
    }
    void TearDown() override {
        roadSettings() = RoadSettings{};
        closeFiles();
    }

    static constexpr int kRows = 2600;
    static constexpr const char* kColumns = "id, small, big, amount, ratio, stamp, name, note, data";

    std::string makeSource() {
        const std::string table = source_.table("binary_src");
        EXPECT_TRUE(
            executeSql(source_.conn(), "CREATE TABLE " + table +
                                           " (id INTEGER, small SMALLINT, big BIGINT, amount NUMERIC(12,4), "
                                           "ratio DOUBLE, stamp TIMESTAMP, name VARCHAR(40), note TEXT, data BLOB)"));
        const std::vector<std::string> edges = {
            "(1, -32768, -9000000000000000000, -99999999.9999, -0.0, '1999-12-31 23:59:59.999999', '', '', x'')",
            "(2, 32767, 9000000000000000000, 99999999.9999, 1.7976931348623157e308, '2000-01-01 00:00:00', "
            "'Grüße 東京', 'tab\tline\nback\\slash', x'00ff00')",
            "(3, 0, 0, 0, 1e-300, '1970-01-01 00:00:00.5', 'x', '\\N', randomblob(40000))",
            "(4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
            "(5, 1, 1, 0.0001, 2.5, '2262-04-11 23:47:16.854775', 'quote''s', 'é', x'0a0d09')",
            "(6, -1, -1, -0.5, -2.5, '0001-01-01 00:00:00', 'b', 'c', randomblob(3))",
        };
        std::string values;
        for (const std::string& edge : edges) values += (values.empty() ? "" : ", ") + edge;
        EXPECT_TRUE(executeSql(source_.conn(), "INSERT INTO " + table + " VALUES " + values));
        EXPECT_TRUE(
            executeSql(source_.conn(), "INSERT INTO " + table +
                                           " WITH RECURSIVE n(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM n "
                                           "WHERE i < " +
                                           std::to_string(kRows) +
                                           ")"
                                           " SELECT i, i % 300, i * 1000003, (i * 7) / 100.0, i / 3.0, "
                                           "'2024-03-05 10:11:' || printf('%02d', i % 60) || '.' || printf('%06d', i), "
                                           "'name ' || i, 'note ' || i, randomblob(i % 50) FROM n"));
        return table;
    }

    std::string makeTarget(const std::string& stem) {
        const std::string table = target_.table(stem);
        executeSql(target_.conn(), "DROP TABLE " + table);
        EXPECT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + table +
                                                   " (id INTEGER, small SMALLINT, big BIGINT, amount NUMERIC(12,4), "
                                                   "ratio DOUBLE PRECISION, stamp TIMESTAMP, name VARCHAR(40), note "
                                                   "TEXT, data BYTEA)"));
        return table;
    }

    int32_t transferInto(const std::string& to, const std::string& from) {
        int32_t ok = 0, bad = 0;
        const std::string insert = "INSERT INTO " + to + " (" + kColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
        const std::string select = std::string("SELECT ") + kColumns + " FROM " + from;
        const int32_t moved = TransferData(insert.c_str(), target_.conn(), select.c_str(), source_.conn(), &ok, &bad);
        EXPECT_EQ(bad, 0) << lastSqlError(target_.conn());
        return moved < 0 ? moved : ok;
    }

    Side source_, target_;
};

TEST_F(BinaryCopyTest, BinaryAndTextFormsWriteTheSameRows) {
    const std::string from = makeSource();
    const std::string binary = makeTarget("binary_dst"), text = makeTarget("text_dst"),
                      byStatement = makeTarget("statement_dst");
    openOnly(Road::Copy, 500);
    roadSettings().copyFormat = CopyFormat::Binary;
    ASSERT_EQ(transferInto(binary, from), kRows);
    EXPECT_EQ(lastRoadUse().copied, kRows);
    EXPECT_EQ(lastRoadUse().readFromFile, kRows) << "read through SQLite's own interface";
    roadSettings().copyFormat = CopyFormat::Text;
    ASSERT_EQ(transferInto(text, from), kRows);
    EXPECT_EQ(lastRoadUse().copied, kRows);
    // The reference: the rows read by the driver and written by statements.
    openOnly(Road::ParameterArrays, 500);
    roadSettings().sqliteSource = false;
    ASSERT_EQ(transferInto(byStatement, from), kRows);
    EXPECT_EQ(lastRoadUse().readFromFile, 0);
    // The driver reads a real number through SQLite's text of it (15 significant digits): the
    // reference leaves the real numbers out, and both forms must hold them exactly.
    const std::string all = "SELECT id, small, big, amount, stamp, name, note, data, encode(data, 'hex') FROM ";
    const Rows expected = readRows(target_.conn(), all + byStatement + " ORDER BY id");
    EXPECT_EQ(expected.size(), static_cast<size_t>(kRows));
    EXPECT_EQ(readRows(target_.conn(), all + binary + " ORDER BY id"), expected);
    EXPECT_EQ(readRows(target_.conn(), all + text + " ORDER BY id"), expected);
    for (const std::string& table : {binary, text}) {
        EXPECT_EQ(readRows(target_.conn(), "SELECT id FROM " + table +
                                               " WHERE ratio = 1.7976931348623157e308::float8 OR ratio = "
                                               "1e-300::float8 OR (id > 6 AND ratio = id / 3.0::float8) ORDER BY id"),
                  readRows(target_.conn(), "SELECT id FROM " + table + " WHERE id IN (2, 3) OR id > 6 ORDER BY id"))
            << table;
    }
}

// Plain rows in binary form, and among them a row set with fractions of a second finer than a
// microsecond, which goes in the text form in a COPY of its own: every row by COPY, the rows
// the same as the text form's.
TEST_F(BinaryCopyTest, ARowSetTheBinaryFormCannotCarryGoesInTextBetweenBinaryCopies) {
    const std::string from = source_.table("fine_src");
    ASSERT_TRUE(
        executeSql(source_.conn(), "CREATE TABLE " + from + " (id INTEGER, stamp TIMESTAMP, name VARCHAR(40))"));
    ASSERT_TRUE(executeSql(source_.conn(),
                           "INSERT INTO " + from +
                               " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                               "SELECT i, '2024-03-05 10:11:12.' || CASE WHEN i BETWEEN 1200 AND 1210 THEN "
                               "'123456789' ELSE printf('%06d', i) END, 'name ' || i FROM n"));
    std::vector<std::string> targets;
    for (const CopyFormat format : {CopyFormat::Measured, CopyFormat::Text}) {
        const std::string to = target_.table(format == CopyFormat::Text ? "fine_text" : "fine_dst");
        executeSql(target_.conn(), "DROP TABLE " + to);
        ASSERT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + to + " (id INTEGER, stamp TIMESTAMP, name TEXT)"));
        openOnly(Road::Copy, 1000);
        roadSettings().copyFormat = format;
        int32_t ok = 0, bad = 0;
        const std::string insert = "INSERT INTO " + to + " (id, stamp, name) VALUES (?, ?, ?)";
        const std::string select = "SELECT id, stamp, name FROM " + from;
        ASSERT_EQ(TransferData(insert.c_str(), target_.conn(), select.c_str(), source_.conn(), &ok, &bad), 3000)
            << lastSqlError(target_.conn());
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(lastRoadUse().copied, 3000) << "every row set by COPY";
        targets.push_back(to);
    }
    const std::string all = "SELECT id, stamp::text, name FROM ";
    const Rows text = readRows(target_.conn(), all + targets[1] + " ORDER BY id");
    ASSERT_EQ(text.size(), 3000u);
    EXPECT_EQ(readRows(target_.conn(), all + targets[0] + " ORDER BY id"), text);
    EXPECT_EQ(readRows(target_.conn(), "SELECT stamp::text FROM " + targets[0] + " WHERE id = 1205").front().front(),
              "2024-03-05 10:11:12.123457")
        << "rounded by the server's reading of its text";
}

TEST_F(BinaryCopyTest, AColumnCopyCannotTakeSendsTheRowsByInsertAndTheLogSaysSo) {
    // Binary values into a text column: COPY's text of them would be their hexadecimal digits.
    const std::string from = source_.table("uncopied_src");
    ASSERT_TRUE(executeSql(source_.conn(), "CREATE TABLE " + from + " (id INTEGER, data BLOB)"));
    ASSERT_TRUE(
        executeSql(source_.conn(), "INSERT INTO " + from +
                                       " WITH RECURSIVE n(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                       std::to_string(kRows) + ") SELECT i, CAST('bytes ' || i AS BLOB) FROM n"));
    const std::string to = target_.table("uncopied_dst");
    executeSql(target_.conn(), "DROP TABLE " + to);
    ASSERT_TRUE(executeSql(target_.conn(), "CREATE TABLE " + to + " (id INTEGER, data TEXT)"));
    ASSERT_EQ(OpenLogFile(path("transfer.log").c_str()), 0);
    int32_t ok = 0, bad = 0;
    const std::string insert = "INSERT INTO " + to + " (id, data) VALUES (?, ?)";
    const std::string select = "SELECT id, data FROM " + from + " WHERE id > 6";
    const int32_t moved = TransferData(insert.c_str(), target_.conn(), select.c_str(), source_.conn(), &ok, &bad);
    ASSERT_EQ(CloseLogFile(), 0);
    EXPECT_EQ(moved, kRows - 6) << lastSqlError(target_.conn());
    EXPECT_EQ(ok + bad, kRows - 6);
    EXPECT_EQ(lastRoadUse().copied, 0);
    EXPECT_EQ(readRows(target_.conn(), "SELECT count(*) FROM " + to).front().front(), std::to_string(ok));
    const std::string log = fileText(path("transfer.log"));
    EXPECT_NE(log.find("COPY cannot carry the values of column 2 (data) into " + to + ": the rows go by INSERT."),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace vumo::testing
