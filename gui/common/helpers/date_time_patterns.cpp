/*
 * Maps a character pattern such as mm-dd-yyyy onto date and time fields, for reading a text and
 * for writing one. walkPattern splits the pattern into letter runs and literals; ParseDateTime
 * cuts the matching positions out of its text, and FormatDatePattern builds a text from a moment.
 * Both carry two flags from run to run, so the order of the runs decides whether an m run is the
 * month or the minute. Parts that were read pass through firstFailure before any result is stored.
 * A field text that cannot be converted raises, while a value out of range comes back as a
 * message.
 */
#include "common/helpers/date_time_patterns.h"

#include "automation/engine_error.h"
#include "automation/vb_date.h"
#include "automation/vb_number.h"
#include "automation/vb_text.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarnwick {

namespace {

using automation::DateParts;

// The order gives the month number: index 2, Mar, is month 3. Reading, writing and pattern
// detection share this list, so a changed spelling changes all three.
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool isPatternLetter(char c) { return std::string_view("ymdhsYMDHS").find(c) != std::string_view::npos; }

// Calls onRun(first letter, last letter, length, first position) for each run of pattern
// letters and onLiteral(character) for every other character, in pattern order.
template <typename OnRun, typename OnLiteral>
void walkPattern(std::string_view pattern, OnRun onRun, OnLiteral onLiteral) {
    // Only a literal or the end of the pattern closes a run, so neighbouring letters of different
    // kinds join: ddmm is one run of length 4, first letter d, last letter m.
    std::size_t runStart = 0;
    std::size_t runLength = 0;
    auto endRun = [&] {
        // The length is 0 between two literals in a row, which must not report an empty run.
        if (runLength != 0) onRun(pattern[runStart], pattern[runStart + runLength - 1], runLength, runStart);
        runLength = 0;
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (isPatternLetter(pattern[i])) {
            if (runLength == 0) runStart = i;
            ++runLength;
        } else {
            endRun();
            onLiteral(pattern[i]);
        }
    }
    // A run at the very end, such as ss in hh:mm:ss, has no literal after it to close it.
    endRun();
}

[[noreturn]] void raiseBadField(std::int32_t number, std::string_view value, std::string_view field,
                                std::string_view problem, std::string_view text) {
    automation::raiseRuntimeError(number, "The " + std::string(field) + " \"" + std::string(value) + "\" of \"" +
                                              std::string(text) + "\" " + std::string(problem));
}

int wholeField(std::string_view value, std::string_view field, std::string_view text) {
    const std::optional<double> number = automation::parseNumber(value);
    if (!number || *number != std::floor(*number))
        raiseBadField(automation::vb_error::kTypeMismatch, value, field, "is not a whole number.", text);
    // Checked while still a double, because converting a value that does not fit an int is
    // undefined. 32767 passes, 32768 raises.
    if (*number < std::numeric_limits<std::int16_t>::min() || *number > std::numeric_limits<std::int16_t>::max())
        raiseBadField(automation::vb_error::kOverflow, value, field, "does not fit a 16-bit number.", text);
    return static_cast<int>(*number);
}

// The whole value has to match: MAR gives 3, March raises.
int monthOfName(std::string_view value, std::string_view text) {
    for (std::size_t i = 0; i < kMonthNames.size(); ++i)
        if (automation::equalsNoCase(value, kMonthNames[i])) return static_cast<int>(i) + 1;
    raiseBadField(automation::vb_error::kTypeMismatch, value, "month", "is no month number or name.", text);
}

std::string firstFailure(const DateParts& parts) {
    if (!IsInRange(parts.year, 2000, 3000)) return "Error: bad year.";
    if (!IsInRange(parts.month, 1, 12)) return "Error: bad month.";
    if (!IsInRange(parts.day, 1, 31)) return "Error: bad day.";
    if (!IsInRange(parts.hour, 0, 23)) return "Error: bad hour.";
    if (!IsInRange(parts.minute, 0, 59)) return "Error: bad minute.";
    // The round trip catches what the separate ranges let through: 31 April or a second of 75
    // fails here when it comes back as different parts. Seconds have no range check of their own.
    const DateParts back = automation::dateParts(automation::dateFromParts(parts));
    if (back.year != parts.year || back.month != parts.month || back.day != parts.day || back.hour != parts.hour ||
        back.minute != parts.minute || back.second != parts.second)
        return "Error: bad date or time";
    return {};
}

}  // namespace

std::string DetectDatePattern() {
    // The two-digit parts all differ, so a 25 found in the text can only be the day and a 20 only
    // the minute. 1999-12-25 10:20:30 ends as yyyy-MM-dd hh:mm:ss.
    const double sample = automation::DateSerial(1999, 12, 25) + automation::TimeSerial(10, 20, 30);
    std::string pattern = automation::isoDateText(sample) + " " + automation::isoTimeText(sample);
    // 1999 has to be replaced before 99, or a full year would become 19yy.
    const std::array<std::pair<const char*, const char*>, 7> fields = {
        {{"12", "MM"}, {"25", "dd"}, {"10", "hh"}, {"20", "mm"}, {"30", "ss"}, {"1999", "yyyy"}, {"99", "yy"}}};
    for (const auto& [find, replacement] : fields) ReplaceFirstNoCase(pattern, find, replacement);
    for (const char* month : kMonthNames) ReplaceFirstNoCase(pattern, month, "MMM");
    ReplaceFirstNoCase(pattern, "AM", "tt");
    ReplaceFirstNoCase(pattern, "PM", "tt");
    return pattern;
}

std::string ParseDateTime(std::string_view pattern, std::string_view text, double& moment, double& date, double& time) {
    // A field the pattern does not name stays 0. That is valid for hour, minute and second and
    // makes the year 2000, but a month or day of 0 fails its range.
    DateParts parts{0, 0, 0, 0, 0, 0};
    bool monthRead = false;
    bool afterHour = false;
    auto storeRun = [&](char first, char, std::size_t length, std::size_t start) {
        // Taken before afterHour is overwritten, since it is about the run before this one. In
        // mm-dd-yyyy hh:mm the first mm finds both flags clear and is the month; the second finds
        // them set and is the minute.
        const bool minuteRun = monthRead || afterHour;
        afterHour = first == 'h';
        // A run's place in the pattern is its place in the text: dd in mm-dd-yyyy takes positions
        // 3 and 4, so 03-15-2024 gives 15. Where the text ends early, the value is cut short or
        // empty.
        const std::string_view value =
            start < text.size() ? text.substr(start, std::min(length, text.size() - start)) : std::string_view();
        switch (first) {
        case 'd': parts.day = wholeField(value, "day", text); break;
        case 'y': parts.year = wholeField(value, "year", text); break;
        case 'h': parts.hour = wholeField(value, "hour", text); break;
        case 's': parts.second = wholeField(value, "second", text); break;
        case 'm':
        case 'M':
            if (minuteRun) {
                parts.minute = wholeField(value, "minute", text);
            } else {
                monthRead = true;
                parts.month =
                    automation::IsNumeric(value) ? wholeField(value, "month", text) : monthOfName(value, text);
            }
            break;
        default: break;  // D, Y, H and S read nothing
        }
    };
    walkPattern(pattern, storeRun, [](char) {});
    // 24 becomes 2024 and 199 becomes 2199; 200 is left alone and then fails the year range.
    if (parts.year < 200) parts.year += 2000;

    std::string failure = firstFailure(parts);
    // The caller's three variables are still untouched here, as they are when a field raises.
    if (!failure.empty()) return failure;
    moment = automation::dateFromParts(parts);
    date = automation::DateSerial(parts.year, parts.month, parts.day);
    time = automation::TimeSerial(parts.hour, parts.minute, parts.second);
    return {};
}

std::optional<std::string> FormatDatePattern(std::string_view pattern, double moment) {
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(moment >= automation::kMinDate && moment <= automation::kMaxDate)) return std::nullopt;
    const DateParts parts = automation::dateParts(moment);
    std::string result;
    bool monthWritten = false;
    bool afterHour = false;
    bool namesField = false;
    auto writeRun = [&](char, char last, std::size_t length, std::size_t) {
        // The same rule as in storeRun, but judged by the last letter: ddmm, which reads as a day,
        // counts here as an m run.
        const bool minuteRun = monthWritten || afterHour;
        afterHour = last == 'h';
        switch (last) {
        // For 2024, yy writes 24; any other length writes 2024 in full, with zeros in front if the
        // run is longer.
        case 'y': result += length == 2 ? ZeroPad(parts.year % 100, 2) : ZeroPad(parts.year, length); break;
        case 'm':
        case 'M':
            if (minuteRun) {
                result += ZeroPad(parts.minute, length);
            } else {
                monthWritten = true;
                if (length == 2) result += ZeroPad(parts.month, 2);
                if (length == 3) result += kMonthNames[static_cast<std::size_t>(parts.month) - 1];
            }
            break;
        case 'd': result += ZeroPad(parts.day, length); break;
        case 'h': result += ZeroPad(parts.hour, length); break;
        case 's': result += ZeroPad(parts.second, length); break;
        default: return;  // D, Y, H and S write nothing
        }
        // Runs of D, Y, H and S have returned before this, so a pattern of only those and literals
        // ends in nullopt.
        namesField = true;
    };
    walkPattern(pattern, writeRun, [&](char literal) { result += literal; });
    if (!namesField) return std::nullopt;
    return result;
}

std::string FormatDateTime(ui::UserInterface& userInterface, std::string_view pattern, double moment) {
    std::optional<std::string> text = FormatDatePattern(pattern, moment);
    if (!text) {
        userInterface.message("Bad date time format string: " + std::string(pattern));
        return {};
    }
    return *text;
}

void ReplaceFirstNoCase(std::string& text, std::string_view find, std::string_view replacement) {
    // InStr counts positions from 1 and gives 0 for no match, hence the found - 1 below.
    const std::size_t found = automation::InStr(text, find, automation::CompareMethod::Text);
    if (found != 0) text.replace(found - 1, find.size(), replacement);
}

bool IsInRange(long long value, long long bound1, long long bound2) {
    return bound1 <= bound2 ? value >= bound1 && value <= bound2 : value >= bound2 && value <= bound1;
}

std::string ZeroPad(long long number, std::size_t width) {
    std::string text = std::to_string(number);
    // The test also keeps the unsigned subtraction from wrapping: 2024 at width 2 skips the
    // insert.
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

}  // namespace tarnwick
