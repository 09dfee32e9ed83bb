#include "sqltext/date_time_ranges.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using sqltext::DateTimeTextRange;
using sqltext::DateTimeValue;

// Whether SQLite finds the text, stored in a TIMESTAMP column, by the range's condition with
// its texts bound (boundDateTimeRange and boundRangeTexts).
bool inRange(const std::string& text, const DateTimeTextRange& range) {
    struct Database {
        Database() {
            sqlite3_open(":memory:", &handle);
            sqlite3_exec(handle, "CREATE TABLE stamp (at TIMESTAMP PRIMARY KEY)", nullptr, nullptr, nullptr);
        }
        ~Database() { sqlite3_close(handle); }
        sqlite3* handle = nullptr;
    };
    static Database database;
    sqlite3* db = database.handle;
    sqlite3_exec(db, "DELETE FROM stamp", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO stamp VALUES (?)", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    const std::string query = "SELECT count(*) FROM stamp WHERE " + sqltext::boundDateTimeRange("at");
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    int marker = 0;
    for (const std::string* bound : sqltext::boundRangeTexts(range))
        sqlite3_bind_text(statement, ++marker, bound->data(), static_cast<int>(bound->size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const bool found = sqlite3_column_int(statement, 0) == 1;
    sqlite3_finalize(statement);
    return found;
}

DateTimeValue moment(int year, int month, int day, int hour, int minute, int second, int microsecond) {
    return {year, month, day, hour, minute, second, microsecond, true, true};
}

// The range of each moment holds every text that SQLite reads as it (with a blank or a "T"
// between date and time, the fraction in any digits, the seconds or a midnight's time left
// out, a zero zone) and none of the texts of its neighbours or of other moments.
TEST(DateTimeRanges, AMomentsRangeHoldsItsTextsInEveryFormAndNoOtherMoment) {
    struct Case {
        DateTimeValue value;
        std::vector<std::string> same;
        std::vector<std::string> other;
    } cases[] = {
        {moment(2024, 1, 2, 10, 0, 0, 0),
         {"2024-01-02 10:00:00", "2024-01-02 10:00", "2024-01-02 10:00:00.0", "2024-01-02 10:00:00.000000",
          "2024-01-02 10:00:00.0000004", "2024-01-02T10:00:00", "2024-01-02T10:00", "2024-01-02T10:00:00.000",
          "2024-01-02 10:00:00+00:00", "2024-01-02T10:00:00-00:00"},
         {"2024-01-02 10:00:00+05:00", "2024-01-02 10:00:00 +05:00", "2024-01-02T10:00:00-05:00",
          "2024-01-02 10:00:00.000+01:00", "2024-01-02 10:00:00.0000005", "2024-01-02 10:00:00.000001",
          "2024-01-02 10:00:01", "2024-01-02 09:59:59.9999994", "2024-01-02T10:00:00.000001", "2024-01-02"}},
        {moment(2024, 1, 2, 10, 0, 1, 500000),
         {"2024-01-02 10:00:01.5", "2024-01-02 10:00:01.50", "2024-01-02 10:00:01.500", "2024-01-02 10:00:01.500000",
          "2024-01-02 10:00:01.5000004", "2024-01-02T10:00:01.5", "2024-01-02T10:00:01.500000"},
         // the neighbour a digit apart, and the seconds of the moment without its fraction
         {"2024-01-02 10:00:01.50001", "2024-01-02 10:00:01.5000005", "2024-01-02 10:00:01",
          "2024-01-02 10:00:01.4999994", "2024-01-02 10:00:01.5+05:00", "2024-01-02T10:00:01.50001"}},
        {moment(2024, 1, 2, 10, 0, 1, 500010),
         {"2024-01-02 10:00:01.50001", "2024-01-02 10:00:01.500010", "2024-01-02T10:00:01.50001"},
         {"2024-01-02 10:00:01.5", "2024-01-02 10:00:01.500", "2024-01-02 10:00:01.5000105"}},
        {moment(2024, 1, 2, 10, 0, 5, 123000),
         {"2024-01-02 10:00:05.123", "2024-01-02 10:00:05.123000", "2024-01-02 10:00:05.1230004"},
         {"2024-01-02 10:00:05.12", "2024-01-02 10:00:05.1231", "2024-01-02 10:00:05.123001"}},
        {moment(1999, 12, 31, 23, 59, 59, 999000),
         {"1999-12-31 23:59:59.999", "1999-12-31 23:59:59.999000", "1999-12-31T23:59:59.999"},
         {"1999-12-31 23:59:59.9995", "2000-01-01", "2000-01-01 00:00:00", "1999-12-31 23:59:59.99"}},
        // a midnight: its date alone too
        {moment(2024, 1, 2, 0, 0, 0, 0),
         {"2024-01-02", "2024-01-02 00:00", "2024-01-02 00:00:00", "2024-01-02 00:00:00.000", "2024-01-02T00:00:00",
          "2024-01-02T00:00"},
         {"2024-01-01", "2024-01-02 00:00:00.000001", "2024-01-02 00:00:01", "2024-01-02 00:00:00+01:00",
          "2024-01-03"}},
    };
    for (const Case& c : cases) {
        const DateTimeTextRange range = sqltext::dateTimeTextRange(c.value);
        for (const std::string& text : c.same) EXPECT_TRUE(inRange(text, range)) << text << " in " << range.from;
        for (const std::string& text : c.other) EXPECT_FALSE(inRange(text, range)) << text << " in " << range.from;
    }
}

TEST(DateTimeRanges, ADateOrATimeAloneIsTheRangeOfItsTexts) {
    DateTimeValue date = moment(2024, 2, 29, 0, 0, 0, 0);
    date.hasTime = false;
    const DateTimeTextRange day = sqltext::dateTimeTextRange(date);
    EXPECT_EQ(day.from, "2024-02-29");
    EXPECT_EQ(day.before, "2024-02-29 00:00:00.0000005");
    EXPECT_EQ(day.fromT, "2024-02-29T00:00");
    EXPECT_EQ(day.beforeT, "2024-02-29T00:00:00.0000005");

    DateTimeValue time = moment(1899, 12, 30, 13, 45, 30, 250000);
    time.hasDate = false;
    const DateTimeTextRange clock = sqltext::dateTimeTextRange(time);
    EXPECT_EQ(clock.from, "13:45:30.25");
    EXPECT_EQ(clock.before, "13:45:30.2500005");
    EXPECT_TRUE(clock.fromT.empty() && clock.beforeT.empty()) << "a time alone has no \"T\" form";
    EXPECT_TRUE(inRange("13:45:30.250", clock));
    EXPECT_FALSE(inRange("13:45:30.250+01:00", clock));
}

// The moment SQLite's julianday() and strftime() read each text as (checked against sqlite3
// 3.40), to the microsecond: a seventh digit of the fraction of 5 or more reads as the next one.
TEST(DateTimeRanges, TextsAreReadAsSqliteReadsThem) {
    struct Case {
        const char* text;
        std::optional<DateTimeValue> read;
    } cases[] = {
        {"2024-01-02 10:00:01.5", moment(2024, 1, 2, 10, 0, 1, 500000)},
        {"2024-01-02T10:00:01.500000", moment(2024, 1, 2, 10, 0, 1, 500000)},
        {"2024-01-02  T10:00", moment(2024, 1, 2, 10, 0, 0, 0)},
        {"2024-01-02 10:00:06.1234565", moment(2024, 1, 2, 10, 0, 6, 123457)},
        {"2024-01-02 10:00:06.1234564999", moment(2024, 1, 2, 10, 0, 6, 123456)},
        {"2024-01-02 10:00:00 ", moment(2024, 1, 2, 10, 0, 0, 0)},
        {"2024-01-02 10:00:00Z", moment(2024, 1, 2, 10, 0, 0, 0)},
        {"2024-01-02 10:00:00 +00:00", moment(2024, 1, 2, 10, 0, 0, 0)},
        // a zone moves the moment, across midnight and the year's end too
        {"2024-01-02 10:00:00+05:00", moment(2024, 1, 2, 5, 0, 0, 0)},
        {"2024-01-02 10:00:00.5 -05:30", moment(2024, 1, 2, 15, 30, 0, 500000)},
        {"2024-01-01 02:00:00+03:00", moment(2023, 12, 31, 23, 0, 0, 0)},
        {"2024-02-29 23:59:59.9999995", moment(2024, 3, 1, 0, 0, 0, 0)},
        {"2024-01-02 24:00:00", moment(2024, 1, 3, 0, 0, 0, 0)},
        // no date-time
        {"2024-01-02t10:00:00", std::nullopt},
        {" 2024-01-02 10:00:00", std::nullopt},
        {"2024-01-02 10:00:00.", std::nullopt},
        {"2024-01-02 10:00:60", std::nullopt},
        {"2024-01-02 10:00:00+15:00", std::nullopt},
        {"2024-01-02 10:00:00+5:00", std::nullopt},
        {"2024-1-2 10:00:00", std::nullopt},
        {"2024-01-02 garbage", std::nullopt},
        {"2460311.5", std::nullopt},
        {"n/a", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<DateTimeValue> read = sqltext::sqliteDateTimeOf(c.text);
        ASSERT_EQ(read.has_value(), c.read.has_value());
        if (!read) continue;
        EXPECT_EQ(sqltext::dateTimeText(*read), sqltext::dateTimeText(*c.read));
        EXPECT_TRUE(read->hasDate);
    }
    // a date alone is its midnight; a time alone keeps no date
    const std::optional<DateTimeValue> day = sqltext::sqliteDateTimeOf("2024-01-02");
    ASSERT_TRUE(day);
    EXPECT_FALSE(day->hasTime);
    EXPECT_EQ(sqltext::dateTimeText(*day), "2024-01-02");
    const std::optional<DateTimeValue> time = sqltext::sqliteDateTimeOf("13:45:30.25");
    ASSERT_TRUE(time);
    EXPECT_FALSE(time->hasDate);
    EXPECT_EQ(sqltext::dateTimeText(*time), "13:45:30.250");
}

// A key text's range is that of the moment SQLite reads it as; a text it reads as no date-time
// finds only itself.
TEST(DateTimeRanges, AKeyTextFindsTheFormsOfItsMomentOrItselfAlone) {
    const DateTimeTextRange stamp = sqltext::textRangeOf("2024-01-02T10:00:01.500");
    EXPECT_TRUE(inRange("2024-01-02 10:00:01.5", stamp));
    EXPECT_FALSE(inRange("2024-01-02 10:00:01.50001", stamp));
    const DateTimeTextRange zoned = sqltext::textRangeOf("2024-01-02 10:00:00+05:00");
    EXPECT_TRUE(inRange("2024-01-02 05:00:00", zoned));
    EXPECT_FALSE(inRange("2024-01-02 10:00:00", zoned));
    for (const char* text :
         {"n/a", "2024-01-02 10:00:00.", "", "2024-01-02t10:00", "x+12:30", "2024-13-02 10:00+05:00"}) {
        SCOPED_TRACE(text);
        const DateTimeTextRange own = sqltext::textRangeOf(text);
        EXPECT_TRUE(inRange(text, own));
        EXPECT_FALSE(inRange(std::string(text) + "0", own));
        EXPECT_FALSE(inRange(std::string(text) + " ", own));
        EXPECT_FALSE(inRange("2024-01-02 10:00:00", own));
    }
}

TEST(DateTimeRanges, ConditionsNameTheirBoundsInTheOrderOfTheRange) {
    EXPECT_EQ(sqltext::boundDateTimeRange("k"),
              "(k>=? AND k<? OR k>=? AND k<?) AND (k NOT GLOB '*[+-][0-9][0-9]:[0-9][0-9]*' OR k GLOB '*[+-]00:00*' OR "
              "julianday(k) IS NULL)");
    EXPECT_EQ(sqltext::joinedDateTimeRange("t.k", "s.k"),
              "(t.k>=tw_date_time_range(s.k, 0) AND t.k<tw_date_time_range(s.k, 1) OR "
              "t.k>=tw_date_time_range(s.k, 2) AND t.k<tw_date_time_range(s.k, 3)) AND "
              "(t.k NOT GLOB '*[+-][0-9][0-9]:[0-9][0-9]*' OR t.k GLOB '*[+-]00:00*' OR julianday(t.k) IS NULL)");
    const DateTimeTextRange range = sqltext::dateTimeTextRange(moment(2024, 1, 2, 10, 0, 1, 500000));
    const auto texts = sqltext::boundRangeTexts(range);
    EXPECT_EQ(*texts[0], "2024-01-02 10:00:01.5");
    EXPECT_EQ(*texts[1], "2024-01-02 10:00:01.5000005");
    EXPECT_EQ(*texts[2], "2024-01-02T10:00:01.5");
    EXPECT_EQ(*texts[3], "2024-01-02T10:00:01.5000005");
    const sqltext::LiteralRules sqlite = sqltext::literalRulesOf(sqltext::DbmsKind::Sqlite);
    EXPECT_EQ(sqltext::dateTimeCondition("d", moment(2024, 1, 2, 0, 0, 0, 0), sqlite),
              "(d>='2024-01-02' AND d<'2024-01-02 00:00:00.0000005' OR d>='2024-01-02T00:00' AND "
              "d<'2024-01-02T00:00:00.0000005') AND (d NOT GLOB '*[+-][0-9][0-9]:[0-9][0-9]*' OR d GLOB "
              "'*[+-]00:00*' OR julianday(d) IS NULL)");
    DateTimeValue time = moment(1899, 12, 30, 7, 8, 9, 0);
    time.hasDate = false;
    EXPECT_EQ(sqltext::dateTimeCondition("d", time, sqlite),
              "(d>='07:08:09' AND d<'07:08:09.0000005') AND (d NOT GLOB '*[+-][0-9][0-9]:[0-9][0-9]*' OR d GLOB "
              "'*[+-]00:00*' OR julianday(d) IS NULL)");
    EXPECT_EQ(sqltext::dateTimeCondition("d", time, sqltext::literalRulesOf(sqltext::DbmsKind::PostgreSql)),
              "d='07:08:09'");
}

// A recordset holds moments, not texts: there a statement's SQLite ranges read as the range of
// their first pair, which the recordset's filter takes, whatever the column's name.
TEST(DateTimeRanges, RangesOfTextsReadAsRangesOfMomentsWhereTheColumnHoldsMoments) {
    const sqltext::LiteralRules sqlite = sqltext::literalRulesOf(sqltext::DbmsKind::Sqlite);
    DateTimeValue time = moment(1899, 12, 30, 7, 8, 9, 0);
    time.hasDate = false;
    const std::string stamp = sqltext::dateTimeCondition("[Made At]", moment(2024, 1, 2, 10, 0, 1, 500000), sqlite);
    const std::string day = sqltext::dateTimeCondition(R"("d""q")", moment(2024, 1, 2, 0, 0, 0, 0), sqlite);
    const std::string clock = sqltext::dateTimeCondition("t", time, sqlite);
    EXPECT_EQ(sqltext::dateTimeRangesAsMoments("DELETE FROM x WHERE id=5 AND " + stamp + " AND " + day + " AND " +
                                               clock + R"( AND note='a'' AND (b>=''c')"),
              "DELETE FROM x WHERE id=5 AND [Made At]>='2024-01-02 10:00:01.5' AND [Made At]<'2024-01-02 "
              R"(10:00:01.5000005' AND "d""q">='2024-01-02' AND "d""q"<'2024-01-02 00:00:00.0000005' AND )"
              R"(t>='07:08:09' AND t<'07:08:09.0000005' AND note='a'' AND (b>=''c')");
    for (const std::string& text :
         {std::string("UPDATE x SET a=1 WHERE k>='1' AND k<'2'"), sqltext::boundDateTimeRange("k"), std::string()})
        EXPECT_EQ(sqltext::dateTimeRangesAsMoments(text), text);
}

}  // namespace
