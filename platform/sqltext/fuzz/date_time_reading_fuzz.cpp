// The one reading of a SQLite date-time text against sqlite3's own, over any bytes: the moment
// sqltext::sqliteMomentOf gives is the one julianday() gives (none where it gives Null, apart
// from the numbers, "now" and years after a "-" that only SQLite reads), and a key of the text
// finds its own text and the text of its moment as the program writes it, and no text of the
// milliseconds beside it.
#include "sqltext/date_time_ranges.h"
#include "sqltext/literals.h"
#include "sqltext/scanner.h"

#include <sqlite3.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

class Database {
public:
    Database() {
        check(sqlite3_open(":memory:", &db_) == SQLITE_OK);
        check(sqlite3_exec(db_, "CREATE TABLE stamp (at TIMESTAMP PRIMARY KEY)", nullptr, nullptr, nullptr) ==
              SQLITE_OK);
        const std::string find = "SELECT count(*) FROM stamp WHERE " + sqltext::boundDateTimeRange("at");
        check(sqlite3_prepare_v2(db_, "SELECT julianday(?)", -1, &julianday_, nullptr) == SQLITE_OK);
        check(sqlite3_prepare_v2(db_, "INSERT INTO stamp VALUES (?)", -1, &insert_, nullptr) == SQLITE_OK);
        check(sqlite3_prepare_v2(db_, "DELETE FROM stamp", -1, &clear_, nullptr) == SQLITE_OK);
        check(sqlite3_prepare_v2(db_, find.c_str(), -1, &find_, nullptr) == SQLITE_OK);
    }
    ~Database() {
        for (sqlite3_stmt* statement : {julianday_, insert_, clear_, find_}) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    std::optional<std::int64_t> julianMs(std::string_view text) {
        bindText(julianday_, 1, text);
        std::optional<std::int64_t> read;
        if (sqlite3_step(julianday_) == SQLITE_ROW && sqlite3_column_type(julianday_, 0) != SQLITE_NULL)
            read = std::llround(sqlite3_column_double(julianday_, 0) * 86'400'000.0);
        sqlite3_reset(julianday_);
        return read;
    }

    // How many of the stored texts the key's range finds.
    int found(const sqltext::DateTimeTextRange& range, std::initializer_list<std::string_view> stored) {
        run(clear_);
        for (const std::string_view text : stored) {
            bindText(insert_, 1, text);
            run(insert_);  // a text stored twice stays once
        }
        int marker = 0;
        for (const std::string* text : sqltext::boundRangeTexts(range)) bindText(find_, ++marker, *text);
        check(sqlite3_step(find_) == SQLITE_ROW);
        const int count = sqlite3_column_int(find_, 0);
        sqlite3_reset(find_);
        return count;
    }

private:
    static void bindText(sqlite3_stmt* statement, int marker, std::string_view text) {
        sqlite3_bind_text(statement, marker, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    static void run(sqlite3_stmt* statement) {
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* julianday_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    sqlite3_stmt* find_ = nullptr;
};

// A text that SQLite reads and the reading leaves to its own text.
bool readBySqliteAlone(std::string_view text) {
    const std::string terminated(text.substr(0, text.find('\0')));
    if (terminated.empty()) return false;
    if (sqltext::equalsAsciiNoCase(terminated, "now") || terminated.front() == '-' || terminated.front() == '+')
        return true;
    char* end = nullptr;
    std::strtod(terminated.c_str(), &end);
    return end != terminated.c_str();  // a number, perhaps followed by what SQLite passes over
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 400) return 0;
    static Database database;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<sqltext::SqliteMoment> read = sqltext::sqliteMomentOf(text);
    const std::optional<std::int64_t> sqlite = database.julianMs(text);
    if (read) check(sqlite && *sqlite == read->julianMs);
    if (!read) check(!sqlite || readBySqliteAlone(text));

    const sqltext::DateTimeTextRange range = sqltext::textRangeOf(text);
    check(database.found(range, {text}) == 1);
    const std::optional<sqltext::DateTimeValue> moment = sqltext::sqliteDateTimeOf(text);
    if (!moment) return 0;
    // the moment as the program writes it, and the milliseconds beside it
    sqltext::DateTimeValue before = *moment, after = *moment;
    const std::string written = sqltext::dateTimeText(*moment);
    const bool inner = moment->microsecond >= 1000 && moment->microsecond < 998'000;
    before.microsecond -= 1000;
    after.microsecond += 1000;
    check(database.found(range, {written}) == 1 || written == std::string(text));
    if (inner && moment->hasTime)
        check(database.found(range, {sqltext::dateTimeText(before), sqltext::dateTimeText(after)}) == 0);
    return 0;
}
