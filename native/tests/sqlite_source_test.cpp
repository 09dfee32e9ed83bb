// Rows read from a SQLite file through SQLite's own interface land in their buffers as the
// SQLite3 ODBC driver puts them there, but for the real numbers SQLite stores, which land as they
// are stored: every kind of value SQLite stores (numbers, number-like
// and other texts, binary values, NULL, date-time texts of many forms, a text holding a NUL
// byte, a text longer than its buffer), in columns of each declared type, read into each kind
// of buffer the transfers bind. Date-time texts of forms other than the plain one are read by
// the driver itself, and so come out as the driver reads them too.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "column_buffer.h"
#include "connection_table.h"
#include "db_connection.h"
#include "query_object.h"
#include "sqlite_file.h"
#include "sqlite_source.h"
#include "vumo_test_support.h"

namespace vumo::testing {
namespace {

// Values as SQL expressions. Left out: a date-time text without seconds, for which the driver
// keeps the seconds of the value it read before (a fault of the driver's own).
const std::vector<std::string> kValues = {"42",
                                          "-7",
                                          "1.5",
                                          "0.1",
                                          "1e20",
                                          "-0.0",
                                          "123456789012",
                                          "9223372036854775807",
                                          "300",
                                          "70000",
                                          "-129",
                                          "1.0 / 3.0",
                                          "2.5e-7",
                                          "2460374.5",
                                          "'abc'",
                                          "'12'",
                                          "' 12x'",
                                          "'1.5e3'",
                                          "'010'",
                                          "'0x1A'",
                                          "'-0x10'",
                                          "'.5'",
                                          "'   '",
                                          "'inf'",
                                          "'-'",
                                          "'9999999999999999999'",
                                          "x'00ff10'",
                                          "x''",
                                          "x'41424300'",
                                          "''",
                                          "NULL",
                                          "'ümlaut'",
                                          "CAST(x'61006200' AS TEXT)",
                                          "'a text longer than any buffer of the test holds'",
                                          "'2024-03-05 10:11:12'",
                                          "'2024-03-05 10:11:12.345'",
                                          "'2024-03-05T10:11:12'",
                                          "'2024-03-05'",
                                          "'2024-03-05 10:11:12.123456789'",
                                          "'2024-02-29 23:59:59.5'",
                                          "'2024-3-5 1:2:3'",
                                          "'2024/03/05 10:11:12'",
                                          "'2024-02-30 10:00:00'",
                                          "'2024-03-05 10:11:12Z'",
                                          "'2024-03-05 10:11:12+01:00'",
                                          "' 2024-03-05 10:11:12'",
                                          "'99999-03-05'",
                                          "'2024-03-05 10.11.12'",
                                          "'2024-03-05 10:11:12.'",
                                          "'0000-00-00 00:00:00'"};

const char* const kDeclared[] = {"INTEGER",  "REAL",          "TEXT",        "BLOB",     "TIMESTAMP",
                                 "DATETIME", "NUMERIC(10,2)", "VARCHAR(10)", "SMALLINT", "BIGINT"};

// The buffers the transfers bind: text and binary of 24 bytes, the integers, the reals, a
// timestamp.
std::vector<ColumnBuffer> bufferKinds() {
    std::vector<ColumnBuffer> buffers;
    for (const int16_t tag : {int16_t{1}, int16_t{-2}}) buffers.emplace_back(1, 24, tag);
    for (const int16_t tag : {int16_t{-6}, int16_t{5}, int16_t{4}, int16_t{-5}, int16_t{7}, int16_t{8}, int16_t{11}})
        buffers.emplace_back(1, 0, tag);
    return buffers;
}

// The element as far as it holds a value: for NULL nothing, for a text or binary value the
// bytes the buffer holds, else the element.
std::string heldBytes(const ColumnBuffer& buffer) {
    const SQLLEN indicator = buffer.indicator(0);
    if (indicator == SQL_NULL_DATA) return "NULL";
    const auto* bytes = static_cast<const char*>(buffer.element(0));
    if (!buffer.isText()) return std::string(bytes, buffer.elementSize());
    const size_t room = buffer.elementSize() - (buffer.cType() == SQL_C_CHAR ? 1 : 0);
    return std::string(bytes, std::min(room, static_cast<size_t>(indicator)));
}

std::string shown(const std::string& bytes) {
    std::string text;
    for (const unsigned char c : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", c);
        text += hex;
    }
    return text;
}

// The real numbers SQLite stores in the table's column, by row; none where it stores another
// kind of value. The source takes them as they are, where the driver reads SQLite's text of
// them, which keeps 15 significant digits (and drops the sign of -0.0).
std::vector<std::optional<double>> storedReals(const std::string& file, const std::string& table) {
    SqliteFile database(SqliteFileLocation{file}, SqliteFile::Access::ReadOnly);
    SqliteStatement rows = database.prepare("SELECT c FROM " + table + " ORDER BY id");
    std::vector<std::optional<double>> reals;
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        reals.push_back(sqlite3_column_type(rows.get(), 0) == SQLITE_FLOAT
                            ? std::optional<double>(sqlite3_column_double(rows.get(), 0))
                            : std::nullopt);
    }
    return reals;
}

// The bytes of the real number in a float or double buffer.
std::string realBytes(double value, SQLSMALLINT cType) {
    if (cType == SQL_C_FLOAT) {
        const auto narrow = static_cast<float>(value);
        return std::string(reinterpret_cast<const char*>(&narrow), sizeof narrow);
    }
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

class SqliteSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = tarnwick::testing::makeTempFolder("vumo-sqlite-source-") + "/values.db";
        std::ofstream(file_).flush();  // an empty file is an empty database
        channel_ = std::make_unique<OpenChannel>(file_);
        ASSERT_GE(channel_->handle(), 0) << lastSqlError(-1);
        connection_ = connectionTable().find(channel_->handle());
        ASSERT_NE(connection_, nullptr);
        std::string rows;
        for (size_t i = 0; i < kValues.size(); ++i)
            rows += (i ? ", (" : "(") + std::to_string(i + 1) + ", " + kValues[i] + ")";
        for (size_t t = 0; t < std::size(kDeclared); ++t) {
            const std::string table = "t" + std::to_string(t);
            ASSERT_TRUE(
                executeSql(channel_->handle(), "CREATE TABLE " + table + " (id INTEGER, c " + kDeclared[t] + ")"));
            ASSERT_TRUE(executeSql(channel_->handle(), "INSERT INTO " + table + " VALUES " + rows));
        }
    }

    std::string file_;
    std::unique_ptr<OpenChannel> channel_;
    DbConnection* connection_ = nullptr;
};

TEST_F(SqliteSourceTest, EachValueLandsInItsBufferAsTheDriverPutsIt) {
    int compared = 0;
    for (size_t t = 0; t < std::size(kDeclared); ++t) {
        const std::string select = "SELECT c FROM t" + std::to_string(t) + " ORDER BY id";
        const std::vector<std::optional<double>> reals = storedReals(file_, "t" + std::to_string(t));
        ASSERT_EQ(reals.size(), kValues.size());
        for (size_t kind = 0; kind < bufferKinds().size(); ++kind) {
            std::vector<ColumnBuffer> driver = bufferKinds(), own = bufferKinds();
            std::unique_ptr<QueryObject> statement = connection_->newStatement();
            statement->execDirectPlain(select);
            statement->bindColumn(1, driver[kind]);
            std::unique_ptr<SqliteSource> source = SqliteSource::open(*connection_, select);
            ASSERT_NE(source, nullptr);
            for (size_t value = 0; value < kValues.size(); ++value) {
                SQLRETURN fetched = statement->fetch();
                ASSERT_TRUE(fetched == SQL_SUCCESS || fetched == SQL_SUCCESS_WITH_INFO);
                ASSERT_TRUE(source->next());
                source->store(0, own[kind], 0);
                const std::string where = std::string(kDeclared[t]) + " column, value " + kValues[value] +
                                          ", buffer type " + std::to_string(own[kind].typeTag());
                const SQLSMALLINT cType = own[kind].cType();
                if (reals[value] && (cType == SQL_C_FLOAT || cType == SQL_C_DOUBLE)) {
                    EXPECT_EQ(shown(heldBytes(own[kind])), shown(realBytes(*reals[value], cType))) << where;
                } else {
                    EXPECT_EQ(own[kind].indicator(0), driver[kind].indicator(0)) << where;
                    EXPECT_EQ(shown(heldBytes(own[kind])), shown(heldBytes(driver[kind]))) << where;
                }
                ++compared;
            }
            EXPECT_EQ(statement->fetch(), SQL_NO_DATA);
            EXPECT_FALSE(source->next());
            EXPECT_FALSE(source->next()) << "a statement read to its end does not start again";
        }
    }
    EXPECT_EQ(compared, static_cast<int>(std::size(kDeclared) * bufferKinds().size() * kValues.size()));
}

TEST_F(SqliteSourceTest, FillsRowSetsOfItsBuffers) {
    std::vector<ColumnBuffer> buffers;
    buffers.emplace_back(20, 0, 4);
    buffers.emplace_back(20, 40, 12);
    std::unique_ptr<SqliteSource> source = SqliteSource::open(*connection_, "SELECT id, c FROM t2 ORDER BY id");
    ASSERT_NE(source, nullptr);
    int32_t rows = 0, sets = 0, last = 0;
    while (const int32_t filled = source->fill(buffers)) {
        rows += filled;
        last = filled;
        ++sets;
        int32_t first = 0;
        std::memcpy(&first, buffers[0].element(0), sizeof first);
        EXPECT_EQ(first, (sets - 1) * 20 + 1);
    }
    EXPECT_EQ(rows, static_cast<int32_t>(kValues.size()));
    EXPECT_EQ(sets, static_cast<int32_t>((kValues.size() + 19) / 20));
    EXPECT_EQ(last, static_cast<int32_t>(kValues.size() % 20));
}

TEST_F(SqliteSourceTest, ServesOnlyQueriesThatSqliteTakesAsTheyAre) {
    struct Case {
        const char* statement;
        bool served;
    };
    for (const Case& c : std::vector<Case>{
             {"SELECT id, c FROM t0", true},
             {"SELECT {fn UCASE(c)} FROM t2", false},  // an escape clause the driver rewrites
             {"SELECT c FROM no_such_table", false},
             {"SELECT c FROM t0; SELECT c FROM t1", false},
             {"DELETE FROM t0", false},
         })
        EXPECT_EQ(SqliteSource::open(*connection_, c.statement) != nullptr, c.served) << c.statement;
}

TEST(PlainTimestamp, ReadsThePlainFormsOnly) {
    struct Case {
        const char* text;
        bool plain;
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        unsigned fraction = 0;
    };
    for (const Case& c : std::vector<Case>{
             {"2024-03-05", true, 2024, 3, 5, 0, 0, 0, 0},
             {"2024-03-05 10:11:12", true, 2024, 3, 5, 10, 11, 12, 0},
             {"2024-03-05T10:11:12.5", true, 2024, 3, 5, 10, 11, 12, 500000000},
             {"2024-02-29 23:59:59.123456789", true, 2024, 2, 29, 23, 59, 59, 123456789},
             {"2023-02-29 10:00:00", false},
             {"2024-13-01", false},
             {"2024-03-05 24:00:00", false},
             {"2024-03-05 10:11", false},
             {"2024-03-05 10:11:12.", false},
             {"2024-03-05 10:11:12.1234567890", false},
             {"2024-03-05 10:11:12Z", false},
             {" 2024-03-05", false},
             {"24-03-05", false},
         }) {
        const std::optional<SQL_TIMESTAMP_STRUCT> stamp = plainTimestamp(c.text);
        ASSERT_EQ(stamp.has_value(), c.plain) << c.text;
        if (!stamp) continue;
        EXPECT_EQ(stamp->year, c.year) << c.text;
        EXPECT_EQ(stamp->month, c.month) << c.text;
        EXPECT_EQ(stamp->day, c.day) << c.text;
        EXPECT_EQ(stamp->hour, c.hour) << c.text;
        EXPECT_EQ(stamp->minute, c.minute) << c.text;
        EXPECT_EQ(stamp->second, c.second) << c.text;
        EXPECT_EQ(stamp->fraction, c.fraction) << c.text;
    }
}

}  // namespace
}  // namespace vumo::testing
