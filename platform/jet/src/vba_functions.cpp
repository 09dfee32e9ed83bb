// The functions keep VBA's meaning: a Null argument gives Null where VBA's function passes
// Null on, and the error "Invalid use of Null" where VBA's conversion refuses it; a text
// that is no number or date is a "Type mismatch". Booleans are SQLite's 1 and 0, so that
// comparisons with TRUE and FALSE hold.

#include "vba_functions.h"
#include "result_values.h"

#include <sqlite3.h>

#include <cmath>
#include <string>

#include "automation/engine_error.h"
#include "automation/runtime_errors.h"
#include "automation/variant.h"
#include "automation/vb_date.h"
#include "automation/vb_number.h"
#include "automation/vb_text.h"

namespace jet {
namespace {

namespace vb = automation;
namespace vb_error = automation::vb_error;

// These helpers are [[noreturn]], so the converters below can end a switch branch with one and
// need neither a break nor a dummy return value.
[[noreturn]] void failInvalidCall() { vb::raiseRuntimeError(vb_error::kInvalidProcedureCall); }
[[noreturn]] void failOverflow() { vb::raiseRuntimeError(vb_error::kOverflow); }
[[noreturn]] void failTypeMismatch() { vb::raiseRuntimeError(vb_error::kTypeMismatch); }
[[noreturn]] void failInvalidNull() { vb::raiseRuntimeError(vb_error::kInvalidUseOfNull); }

using Args = sqlite3_value**;

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// Gives the text a function works on, whatever the storage class: an integer 125 becomes "125".
// NULL ends up as an empty string here, so callers that must tell the two apart test isNull first.
std::string textOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return vb::doubleText(sqlite3_value_double(v));
    default: {
        // SQLite returns a null pointer for a zero-length blob, and std::string must not be built
        // from one. Passing the byte count keeps NUL characters inside the value.
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(v));
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string();
    }
    }
}

// The strict numeric conversion behind CDbl and, through toLong, behind each count, position and
// option argument. NULL raises an error instead of passing through, a text has to parse as a
// number, and a blob is a type mismatch.
double toDouble(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: failInvalidNull();
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT:
        if (auto number = vb::parseNumber(textOf(v))) return *number;
        failTypeMismatch();
    default: failTypeMismatch();
    }
}

// CLng: halves go to the even neighbour; Overflow beyond a Long.
std::int32_t toLong(sqlite3_value* v) { return vb::Variant(toDouble(v)).toInt32(); }

// Numbers are taken as serials and must lie in the date range, otherwise Overflow is raised. Texts
// are parsed as dates, and blobs take the same path through textOf.
double toDate(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: failInvalidNull();
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double serial = sqlite3_value_double(v);
        if (!vb::inDateRange(serial)) failOverflow();
        return serial;
    }
    default:
        if (auto serial = vb::parseDate(textOf(v))) return *serial;
        failTypeMismatch();
    }
}

bool toBoolean(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_value_double(v) != 0;
    default: {
        const std::string text = textOf(v);
        // word is a view into text, so text has to stay a named local for as long as word is used.
        const std::string_view word = vb::trimView(text);
        if (vb::equalsNoCase(word, "true")) return true;
        if (vb::equalsNoCase(word, "false")) return false;
        if (auto number = vb::parseNumber(word)) return *number != 0;
        failTypeMismatch();
    }
    }
}

// ---- the functions ------------------------------------------------------------------

void fnIsNull(sqlite3_context* ctx, int, Args a) { sqlite3_result_int(ctx, isNull(a[0]) ? 1 : 0); }

void fnLen(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(vb::Len(textOf(a[0]))));
}

// Checks a length argument after toLong has rounded it, so -0.4 counts as 0 and is accepted while
// -1 is an invalid call.
std::size_t nonNegative(sqlite3_value* v) {
    const std::int32_t n = toLong(v);
    if (n < 0) failInvalidCall();
    return static_cast<std::size_t>(n);
}

// The position and length are converted before the string is tested for NULL. A start of 0
// therefore raises an error even when the string is NULL, and a NULL start is an error, not a NULL
// result. fnLeft and fnRight keep the same order.
void fnMid(sqlite3_context* ctx, int argc, Args a) {
    const std::int32_t start = toLong(a[1]);
    if (start < 1) failInvalidCall();
    // Without a third argument npos stands for everything up to the end.
    const std::size_t count = argc > 2 ? nonNegative(a[2]) : std::string::npos;
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, vb::Mid(textOf(a[0]), static_cast<std::size_t>(start), count));
}

void fnLeft(sqlite3_context* ctx, int, Args a) {
    const std::size_t count = nonNegative(a[1]);
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, vb::Left(textOf(a[0]), count));
}

void fnRight(sqlite3_context* ctx, int, Args a) {
    const std::size_t count = nonNegative(a[1]);
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, vb::Right(textOf(a[0]), count));
}

void fnUCase(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, vb::UCase(textOf(a[0])));
}

void fnLCase(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, vb::LCase(textOf(a[0])));
}

void fnTrim(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, vb::Trim(textOf(a[0])));
}

// Unlike the other text functions, this one refuses NULL instead of passing it on.
void fnCStr(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0])) failInvalidNull();
    resultText(ctx, textOf(a[0]));
}

void fnCDbl(sqlite3_context* ctx, int, Args a) { sqlite3_result_double(ctx, toDouble(a[0])); }

void fnCLng(sqlite3_context* ctx, int, Args a) { sqlite3_result_int64(ctx, toLong(a[0])); }

// A date is returned as text, not as a serial, so in Year(CDate(36526)) the outer function parses
// that text again through toDate.
void fnCDate(sqlite3_context* ctx, int, Args a) { resultText(ctx, vb::dateText(toDate(a[0]))); }

// Only a value stored as text can give 1. Numbers and NULL give 0, even though toDate would accept
// a number within the range.
void fnIsDate(sqlite3_context* ctx, int, Args a) {
    sqlite3_result_int(ctx, sqlite3_value_type(a[0]) == SQLITE_TEXT && vb::IsDate(textOf(a[0])) ? 1 : 0);
}

// One body serves Year to Second: the template argument is a pointer to the DateParts member to
// return, so each instantiation is still a plain function that fits the table.
template <int vb::DateParts::*Part>
void fnDatePart(sqlite3_context* ctx, int, Args a) {
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, vb::dateParts(toDate(a[0])).*Part);
}

void fnWeekday(sqlite3_context* ctx, int argc, Args a) {
    const int firstDay = argc > 1 ? static_cast<int>(toLong(a[1])) : 1;
    // 0 is let through along with 1 to 7. The check runs before the NULL test, so a bad first day
    // is an error even for a NULL date.
    if (firstDay < 0 || firstDay > 7) failInvalidCall();
    if (isNull(a[0])) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, vb::Weekday(toDate(a[0]), firstDay));
}

// Now always carries its time, even at midnight.
void fnNow(sqlite3_context* ctx, int, Args) {
    // The clock is read once, so date and time belong to the same instant; two readings around
    // midnight could pair the old date with the new time.
    const double now = vb::Now();
    resultText(ctx, vb::isoDateText(now) + " " + vb::isoTimeText(now));
}

void fnDate(sqlite3_context* ctx, int, Args) { resultText(ctx, vb::isoDateText(vb::Today())); }

void fnTime(sqlite3_context* ctx, int, Args) { resultText(ctx, vb::isoTimeText(vb::TimeNow())); }

// InStr([start,] string1, string2[, compare]); compare 0 is binary, 1 (the default in
// queries, as in Jet) ignores case.
void fnInStr(sqlite3_context* ctx, int argc, Args a) {
    // The optional start comes first and shifts the strings by one. Three arguments therefore mean
    // start, string1, string2, and a compare method can be given only together with a start.
    const bool hasStart = argc >= 3;
    std::int32_t start = 1;
    if (hasStart) {
        start = toLong(a[0]);
        if (start < 1) failInvalidCall();
    }
    vb::CompareMethod compare = vb::CompareMethod::Text;
    if (argc == 4) {
        const std::int32_t method = toLong(a[3]);
        // 2 is accepted too and compares as text, like 1.
        if (method < 0 || method > 2) failInvalidCall();
        if (method == 0) compare = vb::CompareMethod::Binary;
    }
    sqlite3_value* haystack = a[hasStart ? 1 : 0];
    sqlite3_value* needle = a[hasStart ? 2 : 1];
    if (isNull(haystack) || isNull(needle)) return sqlite3_result_null(ctx);
    const auto found = vb::InStr(static_cast<std::size_t>(start), textOf(haystack), textOf(needle), compare);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(found));
}

// SQLite evaluates both branches before the call, so an error in the branch not chosen still fails
// the query. The chosen value keeps its storage class.
void fnIIf(sqlite3_context* ctx, int, Args a) { sqlite3_result_value(ctx, toBoolean(a[0]) ? a[1] : a[2]); }

// A value that is not NULL is returned unchanged, with its storage class. The second argument is
// also handed on as it is, so a NULL there stays NULL.
void fnNz(sqlite3_context* ctx, int argc, Args a) {
    if (!isNull(a[0])) return sqlite3_result_value(ctx, a[0]);
    if (argc > 1) return sqlite3_result_value(ctx, a[1]);
    resultText(ctx, "");
}

// ---- registration -------------------------------------------------------------------

using Body = void (*)(sqlite3_context*, int, Args);

// The function SQLite really calls. It turns engine errors and failed allocations into SQLite
// results, because a C++ exception must not unwind through SQLite's C frames. The body is a
// template argument, which leaves the user data free for the display name.
template <Body body>
void guarded(sqlite3_context* ctx, int argc, Args a) {
    try {
        body(ctx, argc, a);
    } catch (const automation::EngineError& failure) {
        const std::string name = static_cast<const char*>(sqlite3_user_data(ctx));
        // SQLite copies the message, so the temporary string may end here; -1 tells it to read up
        // to the terminating NUL.
        sqlite3_result_error(ctx, (name + ": " + failure.description()).c_str(), -1);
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

// ISNULL, LEFT and RIGHT are SQLite keywords, and queries reach these three by their jet_ names.
// The entries trim, instr and iif take the place of SQLite's built-in functions for the argument
// counts listed, on the connection they are registered with. Now, Date and Time are not
// deterministic, since SQLite may reuse the result of a deterministic call.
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
    {"year", "Year", 1, 1, true, guarded<fnDatePart<&vb::DateParts::year>>},
    {"month", "Month", 1, 1, true, guarded<fnDatePart<&vb::DateParts::month>>},
    {"day", "Day", 1, 1, true, guarded<fnDatePart<&vb::DateParts::day>>},
    {"hour", "Hour", 1, 1, true, guarded<fnDatePart<&vb::DateParts::hour>>},
    {"minute", "Minute", 1, 1, true, guarded<fnDatePart<&vb::DateParts::minute>>},
    {"second", "Second", 1, 1, true, guarded<fnDatePart<&vb::DateParts::second>>},
    {"weekday", "Weekday", 1, 2, true, guarded<fnWeekday>},
    {"now", "Now", 0, 0, false, guarded<fnNow>},
    {"date", "Date", 0, 0, false, guarded<fnDate>},
    {"time", "Time", 0, 0, false, guarded<fnTime>},
    {"instr", "InStr", 2, 4, true, guarded<fnInStr>},
    {"iif", "IIf", 3, 3, true, guarded<fnIIf>},
    {"nz", "Nz", 1, 2, true, guarded<fnNz>},
};

}  // namespace

// Registers each argument count separately, so InStr gets three registrations, for 2, 3 and 4.
// SQLite then rejects other counts itself, and the bodies may index their arguments without
// checking argc. The first failure ends the loop, and the functions registered before it stay.
int registerVbaFunctions(sqlite3* db) {
    for (const FunctionEntry& entry : kFunctions) {
        // SQLITE_INNOCUOUS lets views and triggers call these functions even when trusted_schema
        // is off.
        const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (entry.deterministic ? SQLITE_DETERMINISTIC : 0);
        for (int argc = entry.minArgs; argc <= entry.maxArgs; ++argc) {
            // SQLite keeps the display pointer without copying it, so it must outlive the
            // connection; string literals do. guarded only reads it, which is why the const_cast
            // does no harm.
            const int rc = sqlite3_create_function_v2(db, entry.name, argc, flags, const_cast<char*>(entry.display),
                                                      entry.entry, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return rc;
        }
    }
    return SQLITE_OK;
}

}  // namespace jet
