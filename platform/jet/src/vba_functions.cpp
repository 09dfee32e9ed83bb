// The functions keep VBA's meaning: a Null argument gives Null where VBA's function passes
// Null on, and the error "Invalid use of Null" where VBA's conversion refuses it; a text
// that is no number or date is a "Type mismatch". Booleans are SQLite's 1 and 0, so that
// comparisons with TRUE and FALSE hold.

#include "vba_functions.h"

#include <sqlite3.h>

#include <cmath>
#include <string>

#include "sql_scanner.h"
#include "vba_date.h"
#include "vba_number.h"
#include "vba_text.h"

namespace jet {
namespace {

struct VbaFailure {
    const char* text;
};

[[noreturn]] void fail(const char* text) { throw VbaFailure{text}; }
constexpr const char* kInvalidCall = "Invalid procedure call or argument";
constexpr const char* kOverflow = "Overflow";
constexpr const char* kTypeMismatch = "Type mismatch";
constexpr const char* kInvalidNull = "Invalid use of Null";

using Args = sqlite3_value**;

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

std::string textOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return vba::formatNumber(sqlite3_value_double(v));
    default: {
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(v));
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string();
    }
    }
}

double toDouble(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: fail(kInvalidNull);
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT:
        if (auto number = vba::parseNumber(textOf(v))) return *number;
        fail(kTypeMismatch);
    default: fail(kTypeMismatch);
    }
}

std::int32_t toLong(sqlite3_value* v) {
    if (auto value = vba::roundToLong(toDouble(v))) return *value;
    fail(kOverflow);
}

double toDate(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: fail(kInvalidNull);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double serial = sqlite3_value_double(v);
        if (!vba::inDateRange(serial)) fail(kOverflow);
        return serial;
    }
    default:
        if (auto serial = vba::parseDate(textOf(v))) return *serial;
        fail(kTypeMismatch);
    }
}

bool toBoolean(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_value_double(v) != 0;
    default: {
        const std::string text(vba::trimSpaces(textOf(v)));
        if (sql::equalsNoCase(text, "true")) return true;
        if (sql::equalsNoCase(text, "false")) return false;
        if (auto number = vba::parseNumber(text)) return *number != 0;
        fail(kTypeMismatch);
    }
    }
}

void resultText(sqlite3_context* ctx, std::string_view text) {
    sqlite3_result_text64(ctx, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// ---- the functions ------------------------------------------------------------------

void fnIsNull(sqlite3_context* ctx, int, Args a) { sqlite3_result_int(ctx, isNull(a[0]) ? 1 : 0); }

void fnLen(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(vba::charCount(textOf(a[0]))));
}

std::size_t nonNegative(sqlite3_value* v) {
    const std::int32_t n = toLong(v);
    if (n < 0) fail(kInvalidCall);
    return static_cast<std::size_t>(n);
}

void fnMid(sqlite3_context* ctx, int argc, Args a) {
    const std::int32_t start = toLong(a[1]);
    if (start < 1) fail(kInvalidCall);
    const std::size_t count = argc > 2 ? nonNegative(a[2]) : std::string::npos;
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, vba::charSlice(textOf(a[0]), static_cast<std::size_t>(start - 1), count));
}

void fnLeft(sqlite3_context* ctx, int, Args a) {
    const std::size_t count = nonNegative(a[1]);
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, vba::charSlice(textOf(a[0]), 0, count));
}

void fnRight(sqlite3_context* ctx, int, Args a) {
    const std::size_t count = nonNegative(a[1]);
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    const std::string text = textOf(a[0]);
    const std::size_t length = vba::charCount(text);
    resultText(ctx, vba::charSlice(text, length > count ? length - count : 0, count));
}

void fnUCase(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, sql::upperAscii(textOf(a[0])));
}

void fnLCase(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, sql::lowerAscii(textOf(a[0])));
}

void fnTrim(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, vba::trimSpaces(textOf(a[0])));
}

void fnCStr(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0])) fail(kInvalidNull);
    resultText(ctx, textOf(a[0]));
}

void fnCDbl(sqlite3_context* ctx, int, Args a) { sqlite3_result_double(ctx, toDouble(a[0])); }

void fnCLng(sqlite3_context* ctx, int, Args a) { sqlite3_result_int64(ctx, toLong(a[0])); }

void fnCDate(sqlite3_context* ctx, int, Args a) { resultText(ctx, vba::formatDate(toDate(a[0]))); }

void fnIsDate(sqlite3_context* ctx, int, Args a) {
    const bool isDate = sqlite3_value_type(a[0]) == SQLITE_TEXT && vba::parseDate(textOf(a[0])).has_value();
    sqlite3_result_int(ctx, isDate ? 1 : 0);
}

template <int vba::DateParts::*Part>
void fnDatePart(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, vba::partsFromSerial(toDate(a[0])).*Part);
}

void fnWeekday(sqlite3_context* ctx, int argc, Args a) {
    const int firstDay = argc > 1 ? static_cast<int>(toLong(a[1])) : 1;
    if (firstDay < 0 || firstDay > 7) fail(kInvalidCall);
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, vba::weekdayOf(toDate(a[0]), firstDay));
}

void fnNow(sqlite3_context* ctx, int, Args) {
    const vba::DateParts p = vba::partsFromSerial(vba::localNow());
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    resultText(ctx, buffer);
}

void fnDate(sqlite3_context* ctx, int, Args) { resultText(ctx, vba::formatDate(std::trunc(vba::localNow()))); }

void fnTime(sqlite3_context* ctx, int, Args) {
    const vba::DateParts p = vba::partsFromSerial(vba::localNow());
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    resultText(ctx, buffer);
}

// InStr([start,] string1, string2[, compare]); compare 0 is binary, 1 (the default in
// queries, as in Jet) ignores case.
void fnInStr(sqlite3_context* ctx, int argc, Args a) {
    const bool hasStart = argc >= 3;
    std::int32_t start = 1;
    if (hasStart) {
        start = toLong(a[0]);
        if (start < 1) fail(kInvalidCall);
    }
    bool ignoreCase = true;
    if (argc == 4) {
        const std::int32_t compare = toLong(a[3]);
        if (compare < 0 || compare > 2) fail(kInvalidCall);
        ignoreCase = compare != 0;
    }
    sqlite3_value* haystack = a[hasStart ? 1 : 0];
    sqlite3_value* needle = a[hasStart ? 2 : 1];
    if (isNull(haystack) || isNull(needle)) return sqlite3_result_null(ctx);
    const std::string text = textOf(haystack);
    const std::string sought = textOf(needle);
    if (static_cast<std::size_t>(start) > vba::charCount(text) + (sought.empty() ? 1 : 0))
        return sqlite3_result_int(ctx, 0);
    const std::size_t found = vba::findChars(text, sought, static_cast<std::size_t>(start - 1), ignoreCase);
    sqlite3_result_int64(ctx, found == std::string::npos ? 0 : static_cast<sqlite3_int64>(found + 1));
}

void fnIIf(sqlite3_context* ctx, int, Args a) { sqlite3_result_value(ctx, toBoolean(a[0]) ? a[1] : a[2]); }

void fnNz(sqlite3_context* ctx, int argc, Args a) {
    if (!isNull(a[0])) return sqlite3_result_value(ctx, a[0]);
    if (argc > 1) return sqlite3_result_value(ctx, a[1]);
    resultText(ctx, "");
}

// ---- registration -------------------------------------------------------------------

using Body = void (*)(sqlite3_context*, int, Args);

template <Body body>
void guarded(sqlite3_context* ctx, int argc, Args a) {
    try {
        body(ctx, argc, a);
    } catch (const VbaFailure& failure) {
        const std::string name = static_cast<const char*>(sqlite3_user_data(ctx));
        sqlite3_result_error(ctx, (name + ": " + failure.text).c_str(), -1);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    }
}

struct FunctionEntry {
    const char* name;
    const char* display;  // the name messages use, as users write it
    int minArgs;
    int maxArgs;
    bool deterministic;
    void (*entry)(sqlite3_context*, int, Args);
};

const FunctionEntry kFunctions[] = {
    {"jet_isnull", "IsNull", 1, 1, true, guarded<fnIsNull>},
    {"len", "Len", 1, 1, true, guarded<fnLen>},
    {"mid", "Mid", 2, 3, true, guarded<fnMid>},
    {"jet_left", "Left", 2, 2, true, guarded<fnLeft>},
    {"jet_right", "Right", 2, 2, true, guarded<fnRight>},
    {"ucase", "UCase", 1, 1, true, guarded<fnUCase>},
    {"lcase", "LCase", 1, 1, true, guarded<fnLCase>},
    {"trim", "Trim", 1, 1, true, guarded<fnTrim>},
    {"cstr", "CStr", 1, 1, true, guarded<fnCStr>},
    {"cdbl", "CDbl", 1, 1, true, guarded<fnCDbl>},
    {"clng", "CLng", 1, 1, true, guarded<fnCLng>},
    {"cdate", "CDate", 1, 1, true, guarded<fnCDate>},
    {"isdate", "IsDate", 1, 1, true, guarded<fnIsDate>},
    {"year", "Year", 1, 1, true, guarded<fnDatePart<&vba::DateParts::year>>},
    {"month", "Month", 1, 1, true, guarded<fnDatePart<&vba::DateParts::month>>},
    {"day", "Day", 1, 1, true, guarded<fnDatePart<&vba::DateParts::day>>},
    {"hour", "Hour", 1, 1, true, guarded<fnDatePart<&vba::DateParts::hour>>},
    {"minute", "Minute", 1, 1, true, guarded<fnDatePart<&vba::DateParts::minute>>},
    {"second", "Second", 1, 1, true, guarded<fnDatePart<&vba::DateParts::second>>},
    {"weekday", "Weekday", 1, 2, true, guarded<fnWeekday>},
    {"now", "Now", 0, 0, false, guarded<fnNow>},
    {"date", "Date", 0, 0, false, guarded<fnDate>},
    {"time", "Time", 0, 0, false, guarded<fnTime>},
    {"instr", "InStr", 2, 4, true, guarded<fnInStr>},
    {"iif", "IIf", 3, 3, true, guarded<fnIIf>},
    {"nz", "Nz", 1, 2, true, guarded<fnNz>},
};

}  // namespace

int registerVbaFunctions(sqlite3* db) {
    for (const FunctionEntry& entry : kFunctions) {
        const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (entry.deterministic ? SQLITE_DETERMINISTIC : 0);
        for (int argc = entry.minArgs; argc <= entry.maxArgs; ++argc) {
            const int rc = sqlite3_create_function_v2(db, entry.name, argc, flags, const_cast<char*>(entry.display),
                                                      entry.entry, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
    }
    return SQLITE_OK;
}

}  // namespace jet
