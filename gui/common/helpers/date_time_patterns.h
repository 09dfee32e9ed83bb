#pragma once
// Date-and-time texts by a pattern that does not depend on the user's regional settings:
// "mm-dd-yyyy hh:mm:ss" says at which character positions a text holds each field. Pattern
// letters are y m d h s and their capitals; a run of letters is one field, runs are separated
// by literals. Reading names a run's field by its first letter, writing by its last; only d,
// y, h, s and both m and M name fields, m the month in its first run and the minute after, or
// right after an hour ("hh:mm:ss" is a time).
// Moments are Automation dates (whole seconds).

#include "ui/user_interface.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The system's short date and time format as a pattern: "yyyy-MM-dd hh:mm:ss" here, where the
// program writes dates and times in ISO 8601 whatever the locale says.
std::string DetectDatePattern();

// Reads text by pattern. "" on success, with the moment, its date at midnight and its time of
// day; otherwise the first failing check: "Error: bad year." (years 2000 to 3000; below 200
// 2000 is added), "... bad month.", "... bad day.", "... bad hour.", "... bad minute." or
// "Error: bad date or time". A field text that is no whole number (a masked box's prompt
// characters, for instance) or does not fit 16 bits, or an unknown month name, raises an
// EngineError that says which.
std::string ParseDateTime(std::string_view pattern, std::string_view text, double& moment, double& date, double& time);

// The moment written by pattern ("mmm" writes the English month abbreviation); nullopt for a
// pattern that names no field or a moment that is no date.
std::optional<std::string> FormatDatePattern(std::string_view pattern, double moment);
// As FormatDatePattern; a failure shows "Bad date time format string: " and the pattern, and
// gives "".
std::string FormatDateTime(ui::UserInterface& userInterface, std::string_view pattern, double moment);

// Replaces the first occurrence of find, compared without regard to case.
void ReplaceFirstNoCase(std::string& text, std::string_view find, std::string_view replacement);

// value lies between the bounds, both included, whichever is the smaller.
bool IsInRange(long long value, long long bound1, long long bound2);

// The decimal text of number with "0" in front up to width (a minus sign counts as a
// character); a longer text stays whole.
std::string ZeroPad(long long number, std::size_t width);

}  // namespace tarnwick
