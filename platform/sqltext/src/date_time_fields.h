#pragma once
// The fields of a date-time value as its texts write them, for the literals and the ranges of
// texts of this library.

#include "sqltext/literals.h"

#include <cstdio>
#include <string>

namespace sqltext::detail {

// The value in width digits, with leading zeros.
inline std::string digits(int value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

inline std::string datePart(const DateTimeValue& value, char separator = '-') {
    return digits(value.year, 4) + separator + digits(value.month, 2) + separator + digits(value.day, 2);
}

inline std::string timePart(const DateTimeValue& value, char separator = ':') {
    return digits(value.hour, 2) + separator + digits(value.minute, 2) + separator + digits(value.second, 2);
}

}  // namespace sqltext::detail
