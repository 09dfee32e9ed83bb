#include "sqltext/date_time_ranges.h"
#include "sqltext/scanner.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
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

// Each term of the condition is one that the key column's index serves: SQLite searches the
// index for each, and scans no row it would not take.
TEST(DateTimeRanges, TheIndexOfTheKeyServesEveryTermOfTheCondition) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE stamp (at TIMESTAMP PRIMARY KEY, note TEXT)", nullptr, nullptr, nullptr);
    const std::string query =
        "EXPLAIN QUERY PLAN UPDATE stamp SET note = 'x' WHERE " + sqltext::boundDateTimeRange("at");
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::string plan;
    while (sqlite3_step(statement) == SQLITE_ROW)
        plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)) + std::string("\n");
    sqlite3_finalize(statement);
    sqlite3_close(db);
    EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
    EXPECT_NE(plan.find("MULTI-INDEX OR"), std::string::npos) << plan;
}

DateTimeValue moment(int year, int month, int day, int hour, int minute, int second, int microsecond) {
    return {year, month, day, hour, minute, second, microsecond, true, true};
}

// What sqlite3 (3.40) itself gives for a query of the text as its one parameter, as a text (a
// Julian day in milliseconds); none for Null.
std::optional<std::string> sqliteValueOf(const std::string& query, const std::string& text) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    std::optional<std::string> result;
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL) {
        result = sqlite3_column_type(statement, 0) == SQLITE_FLOAT
                     ? std::to_string(std::llround(sqlite3_column_double(statement, 0) * 86'400'000.0))
                     : reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

// The moment sqlite3 reads a text as, in julianday()'s milliseconds.
std::optional<std::int64_t> julianMsOfSqlite(const std::string& text) {
    const std::optional<std::string> read = sqliteValueOf("SELECT julianday(?)", text);
    return read ? std::optional<std::int64_t>(std::stoll(*read)) : std::nullopt;
}

// Whether a text of a moment is in a form that the range of the moment holds: a date (when
// dated) whose day is the moment's, then a blank or a "T", the time with an hour below 24, and
// after a fraction of three digits or more a "Z" or zero zone, after a shorter one blanks or a
// zero zone. A zone of another offset, hour 24, a day past the month's end, two blanks, a "Z"
// after a short fraction and a fraction rounding into the next day are not: such a text is
// found by its own text.
bool inPlainForm(const std::string& text, bool dated) {
    static const std::string time =
        R"(([01]\d|2[0-3]):[0-5]\d(:[0-5]\d(\.\d{3,}([zZ]|[+-]00:00)?|(\.\d+)?( [ ]*|[+-]00:00)?)?)?)";
    static const std::regex datedForm(R"(\d{4}-\d\d-\d\d([ T])" + time + ")?");
    static const std::regex timeForm(time);
    if (!std::regex_match(text, dated ? datedForm : timeForm)) return false;
    // (date() of the text alone gives its fields as written)
    return sqliteValueOf("SELECT date(julianday(?))", text) == (dated ? text.substr(0, 10) : std::string("2000-01-01"));
}

// Texts in the forms other programs write, the forms a differential fuzz of the reading against
// sqlite3 found, and texts that are no date-time but look like one.
const std::vector<std::string>& stampTexts() {
    static const std::vector<std::string> texts = {
        "2024-01-02 10:00:00", "2024-01-02 10:00", "2024-01-02 10:00:00.0", "2024-01-02 10:00:00.000000",
        "2024-01-02 10:00:00.0004999", "2024-01-02T10:00:00", "2024-01-02T10:00", "2024-01-02T10:00:00.000Z",
        "2024-01-02T10:00:00.000z", "2024-01-02 10:00:00+00:00", "2024-01-02T10:00:00-00:00",
        "2024-01-02 09:59:59.9995", "2024-01-02 10:00:00 ", "2024-01-02 10:00:00+05:00", "2024-01-02 15:00:00+05:00",
        "2024-01-02 10:00:00 +05:00", "2024-01-02T10:00:00-05:00", "2024-01-02 10:00:00.000+01:00",
        "2024-01-02 10:00:00.0005", "2024-01-02 10:00:00.001", "2024-01-02 10:00:01", "2024-01-02 09:59:59.999",
        "2024-01-02T10:00:00.001", "2024-01-02", "2024-01-02 10:00:01.5", "2024-01-02 10:00:01.50",
        "2024-01-02 10:00:01.500", "2024-01-02 10:00:01.5004", "2024-01-02 10:00:01.4995", "2024-01-02T10:00:01.5",
        "2024-01-02T10:00:01.500Z", "2024-01-02 10:00:01.501", "2024-01-02 10:00:01.5005", "2024-01-02 10:00:01.4994",
        "2024-01-02 10:00:01.5 (old)", "2024-01-02 10:00:01.5+05:00", "1999-12-31 23:59:59.999",
        "1999-12-31T23:59:59.999", "1999-12-31 23:59:59.9995", "2000-01-01", "2000-01-01 00:00:00",
        "1999-12-31 23:59:59.99", "2024-01-01", "2024-01-01 23:59:59.999", "2024-01-01T12:00",
        "2024-01-02 00:00:00.001", "2024-01-03",
        // found by the fuzz: two blanks, hour 24, a day past the month's end, long fractions
        "2024-01-02  10:00", "2024-01-02 T10:00", "2024-01-01 24:00", "2024-01-01T24:00:00.000Z", "2024-02-30",
        "2024-02-29 24:00", "2024-03-01 00:00:00.0000001", "2024-02-31 10:00", "2024-03-02 10:00:00",
        "2024-01-02 10:00:01.4999999999", "2024-01-02 10:00:01.50049999999999", "2024-01-02 10:00:01.50050000001",
        "2024-01-02 10:00:00" + std::string(400, ' '), "2024-01-02 10:00:00." + std::string(320, '9'),
        "9999-12-31 23:59:59.999", "9999-12-31 23:59:59.9995", "0000-01-01 00:00", "0000-01-01 00:00+05:00", "10:00",
        "10:00:00Z", "24:00", "00:00-01:00", "23:59:59.9994", "23:59:59.999", "00:00:00.0004", "00:00",
        // no date-time
        "2024-01-02t10:00:00", " 2024-01-02 10:00:00", "2024-01-02 10:00:00.", "2024-01-02 10:00:60",
        "2024-01-02 10:00:00+15:00", "2024-01-02 10:00:00+5:00", "2024-1-2 10:00:00", "2024-01-02 garbage",
        "2024-13-02 10:00+05:00", "2024-01-32", "2024-01-02 25:00", "n/a", "", "x+12:30", std::string(200, 'k')};
    return texts;
}

// What the reading is not: SQLite also reads a number as a Julian day, "now" as the current
// moment and a year after a "-"; such texts are keys of their own texts here.
bool readBySqliteAlone(const std::string& text) {
    if (text.empty()) return false;
    if (sqltext::equalsAsciiNoCase(text, "now") || text.front() == '-') return true;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    while (*end == ' ') ++end;
    return *end == '\0';
}

// The one reading of a text is sqlite3's: the same millisecond for every text julianday()
// reads, none where it gives Null.
TEST(DateTimeRanges, TheReadingOfATextIsSqlites) {
    for (const std::string& text : stampTexts()) {
        SCOPED_TRACE("\"" + text + "\"");
        const std::optional<sqltext::SqliteMoment> read = sqltext::sqliteMomentOf(text);
        const std::optional<std::int64_t> sqlite = julianMsOfSqlite(text);
        ASSERT_EQ(read.has_value(), sqlite.has_value());
        if (read) {
            EXPECT_EQ(read->julianMs, *sqlite);
        }
    }
    for (const char* text : {"2460311.5", "now", "NoW", "-0001-01-01"}) {
        EXPECT_TRUE(julianMsOfSqlite(text)) << text;
        EXPECT_FALSE(sqltext::sqliteMomentOf(text)) << text;
        EXPECT_TRUE(readBySqliteAlone(text)) << text;
    }
}

// A key finds the stored text that is its own, and every text that SQLite reads as the same
// moment in the forms that other programs write; no other text.
TEST(DateTimeRanges, AKeyFindsItsOwnTextAndTheTextsOfItsMoment) {
    for (const std::string& key : stampTexts()) {
        const DateTimeTextRange range = sqltext::textRangeOf(key);
        const std::optional<std::int64_t> moment = julianMsOfSqlite(key);
        for (const std::string& stored : stampTexts()) {
            const std::optional<std::int64_t> read = julianMsOfSqlite(stored);
            const bool dated = std::regex_search(key, std::regex(R"(^\d{4}-)"));
            const bool sameMoment = moment && read && *moment == *read && !readBySqliteAlone(key) &&
                                    !readBySqliteAlone(stored) && inPlainForm(stored, dated);
            EXPECT_EQ(inRange(stored, range), stored == key || sameMoment)
                << "\"" << stored << "\" by the key \"" << key << "\"";
            EXPECT_EQ(sqltext::rangeFinds(range, stored), stored == key || sameMoment)
                << "\"" << stored << "\" told by the key \"" << key << "\"";
        }
    }
}

// The probe of odd forms lists every text SQLite reads as a date-time that the range of its
// moment's text (as the program writes it) does not find, and no text in a plain form, which the
// index serves alone. A text the range finds in a form of its own besides (a zero zone after
// "HH:MM", two blanks before midnight) may be listed too: naming it once more finds no other row.
// No text SQLite alone reads, nor one it reads as no date-time, is listed.
TEST(DateTimeRanges, TheProbeOfOddFormsListsTheTextsNoRangeOfTheirMomentFinds) {
    const std::string query = "SELECT " + sqltext::oddDateTimeFormCondition("?1");
    // the table's texts, and dates, separators, times and endings of plain and odd forms combined
    std::vector<std::string> texts = stampTexts();
    for (const char* date : {"2024-01-02", "2024-02-30", "2024-12-31"})
        for (const char* separator : {" ", "T", "  ", ""})
            for (const char* time : {"10:00", "24:00", "23:59:59", "00:00:00"})
                for (const char* ending : {"", ".5", ".500", ".9995", ".1234567", "Z", ".5Z", ".500Z", "+00:00",
                                           "+05:00", "-00:00", " ", "  ", ".5 ", "z", ".50+00:00", ".500-01:30"})
                    texts.push_back(std::string(date) + separator + time + ending);
    for (const std::string& text : texts) {
        SCOPED_TRACE("\"" + text + "\"");
        const std::optional<sqltext::DateTimeValue> moment = sqltext::sqliteDateTimeOf(text);
        const bool odd = moment && !sqltext::rangeFinds(sqltext::textRangeOf(sqltext::dateTimeText(*moment)), text);
        const std::optional<std::string> listed = sqliteValueOf(query, text);
        if (odd) {
            EXPECT_EQ(listed, "1");
        }
        if (!moment || inPlainForm(text, std::regex_search(text, std::regex(R"(^\d{4}-)")))) {
            EXPECT_EQ(listed, "0");
        }
    }
    for (const char* text : {"2460311.5", "now", "-0001-01-01"}) EXPECT_EQ(sqliteValueOf(query, text), "0") << text;
}

// A moment of the program (to the microsecond) is the millisecond SQLite reads its text as.
TEST(DateTimeRanges, AMomentsRangeIsThatOfItsTextAsSqliteReadsIt) {
    const DateTimeTextRange range = sqltext::dateTimeTextRange(moment(2024, 1, 2, 10, 0, 6, 123456));
    EXPECT_EQ(range.own, "2024-01-02 10:00:06.123456");
    EXPECT_EQ(range.moment, "2024-01-02 10:00:06.123");
    EXPECT_TRUE(inRange("2024-01-02 10:00:06.123", range));
    EXPECT_TRUE(inRange("2024-01-02T10:00:06.123Z", range));
    EXPECT_FALSE(inRange("2024-01-02 10:00:06.124", range));
}

TEST(DateTimeRanges, ADateOrATimeAloneIsTheRangeOfItsTexts) {
    DateTimeValue date = moment(2024, 2, 29, 0, 0, 0, 0);
    date.hasTime = false;
    const DateTimeTextRange day = sqltext::dateTimeTextRange(date);
    EXPECT_EQ(day.own, "2024-02-29");
    EXPECT_EQ(day.from, "2024-02-29");
    EXPECT_EQ(day.before, "2024-02-29 00:00:00.001");
    EXPECT_EQ(day.moment, "2024-02-29");
    EXPECT_EQ(day.fromT, "2024-02-29T");
    EXPECT_EQ(day.beforeT, "2024-02-29T00:00:00.001");

    DateTimeValue time = moment(1899, 12, 30, 13, 45, 30, 250000);
    time.hasDate = false;
    const DateTimeTextRange clock = sqltext::dateTimeTextRange(time);
    EXPECT_EQ(clock.from, "13:45:30.249");
    EXPECT_EQ(clock.before, "13:45:30.251");
    EXPECT_TRUE(clock.fromT.empty() && clock.beforeT.empty()) << "a time alone has no \"T\" form";
    EXPECT_TRUE(inRange("13:45:30.25", clock));
    EXPECT_FALSE(inRange("13:45:30.250+01:00", clock));
    EXPECT_FALSE(inRange("2000-01-01 13:45:30.25", clock));

    // the edges of the day: the bounds stay on the moment's day
    const DateTimeTextRange last = sqltext::textRangeOf("2024-01-02 23:59:59.999");
    EXPECT_EQ(last.before, "2024-01-02 24");
    EXPECT_EQ(last.beforeT, "2024-01-02T24");
    EXPECT_TRUE(inRange("2024-01-02T23:59:59.999Z", last));
    EXPECT_FALSE(inRange("2024-01-03", last));
}

TEST(DateTimeRanges, ConditionsNameTheirTextsInTheOrderOfTheRange) {
    EXPECT_EQ(sqltext::boundDateTimeRange("k"),
              "(k=? OR k>=? AND k<? AND julianday(k)=julianday(?) OR k>=? AND k<? AND julianday(k)=julianday(?))");
    EXPECT_EQ(sqltext::joinedDateTimeRange("t.k", "s.k"),
              "(t.k=tw_date_time_range(s.k, 0) OR t.k>=tw_date_time_range(s.k, 1) AND t.k<tw_date_time_range(s.k, 2) "
              "AND julianday(t.k)=julianday(tw_date_time_range(s.k, 3)) OR t.k>=tw_date_time_range(s.k, 4) AND "
              "t.k<tw_date_time_range(s.k, 5) AND julianday(t.k)=julianday(tw_date_time_range(s.k, 6)))");
    const DateTimeTextRange range = sqltext::dateTimeTextRange(moment(2024, 1, 2, 10, 0, 1, 500000));
    std::vector<std::string> texts;
    for (const std::string* text : sqltext::boundRangeTexts(range)) texts.push_back(*text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"2024-01-02 10:00:01.500", "2024-01-02 10:00:01.499", "2024-01-02 10:00:01.501",
                                        "2024-01-02 10:00:01.500", "2024-01-02T10:00:01.499", "2024-01-02T10:00:01.501",
                                        "2024-01-02 10:00:01.500"}));
    const sqltext::LiteralRules sqlite = sqltext::literalRulesOf(sqltext::DbmsKind::Sqlite);
    EXPECT_EQ(sqltext::dateTimeCondition("d", moment(2024, 1, 2, 0, 0, 0, 0), sqlite),
              "(d='2024-01-02 00:00:00' OR d>='2024-01-02' AND d<'2024-01-02 00:00:00.001' AND "
              "julianday(d)=julianday('2024-01-02 00:00:00') OR d>='2024-01-02T' AND d<'2024-01-02T00:00:00.001' AND "
              "julianday(d)=julianday('2024-01-02 00:00:00'))");
    DateTimeValue time = moment(1899, 12, 30, 7, 8, 9, 0);
    time.hasDate = false;
    EXPECT_EQ(sqltext::dateTimeCondition("d", time, sqlite),
              "(d='07:08:09' OR d>='07:08:08.999' AND d<'07:08:09.001' AND julianday(d)=julianday('07:08:09'))");
    EXPECT_EQ(sqltext::dateTimeCondition("d", time, sqltext::literalRulesOf(sqltext::DbmsKind::PostgreSql)),
              "d='07:08:09'");
}

// A recordset holds moments, not texts: there a statement's SQLite ranges read as the moments
// SQLite reads as theirs (half a millisecond either side), which the recordset's filter takes,
// whatever the column's name.
TEST(DateTimeRanges, RangesOfTextsReadAsRangesOfMomentsWhereTheColumnHoldsMoments) {
    const sqltext::LiteralRules sqlite = sqltext::literalRulesOf(sqltext::DbmsKind::Sqlite);
    DateTimeValue time = moment(1899, 12, 30, 7, 8, 9, 0);
    time.hasDate = false;
    const std::string stamp = sqltext::dateTimeCondition("[Made At]", moment(2024, 1, 2, 10, 0, 1, 500000), sqlite);
    const std::string day = sqltext::dateTimeCondition(R"("d""q")", moment(2024, 1, 2, 0, 0, 0, 0), sqlite);
    const std::string clock = sqltext::dateTimeCondition("t", time, sqlite);
    EXPECT_EQ(sqltext::dateTimeRangesAsMoments("DELETE FROM x WHERE id=5 AND " + stamp + " AND " + day + " AND " +
                                               clock + R"( AND note='a'' AND (b>=''c')"),
              "DELETE FROM x WHERE id=5 AND [Made At]>='2024-01-02 10:00:01.499500' AND [Made At]<'2024-01-02 "
              R"(10:00:01.500500' AND "d""q">='2024-01-01 23:59:59.999500' AND "d""q"<'2024-01-02 00:00:00.000500' )"
              R"(AND t>='07:08:08.999500' AND t<'07:08:09.000500' AND note='a'' AND (b>=''c')");
    for (const std::string& text :
         {std::string("UPDATE x SET a=1 WHERE k>='1' AND k<'2'"), sqltext::boundDateTimeRange("k"), std::string()})
        EXPECT_EQ(sqltext::dateTimeRangesAsMoments(text), text);
}

}  // namespace
