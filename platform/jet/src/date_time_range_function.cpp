#include "date_time_range_function.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "sqltext/date_time_ranges.h"

namespace jet {
namespace {

// tw_date_time_range(value, part): text part (0 to 6) of the range of the texts that read as
// the moment SQLite reads the value as, or of the value's own text.
void dateTimeRange(sqlite3_context* context, int, sqlite3_value** args) {
    const int part = sqlite3_value_int(args[1]);
    if (part < 0 || part >= static_cast<int>(sqltext::kBoundRangeTexts)) {
        sqlite3_result_error(context, "the part of a date-time range is 0 to 6", -1);
        return;
    }
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const std::string_view value(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(args[0])));
    const sqltext::DateTimeTextRange range = sqltext::textRangeOf(value);
    const std::string& bound = *sqltext::boundRangeTexts(range)[static_cast<std::size_t>(part)];
    sqlite3_result_text(context, bound.data(), static_cast<int>(bound.size()), SQLITE_TRANSIENT);
}

}  // namespace

int registerDateTimeRangeFunction(sqlite3* db) {
    const std::string name(sqltext::kTextRangeFunction);
    return sqlite3_create_function_v2(db, name.c_str(), 2, SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC,
                                      nullptr, dateTimeRange, nullptr, nullptr, nullptr);
}

}  // namespace jet
