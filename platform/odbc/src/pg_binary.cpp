#include "odbc/pg_binary.h"

#include <cstdio>

namespace odbc::pg {

std::int64_t daysFromEpoch(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 730425;  // 730425: days from 0000-03-01 to 2000-01-01
}

CivilDate dateOfEpochDays(std::int64_t days) {
    const std::int64_t z = days + 730425;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;  // months from March
    CivilDate date;
    date.day = static_cast<unsigned>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    date.month = static_cast<unsigned>(shifted < 10 ? shifted + 3 : shifted - 9);
    date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
    return date;
}

std::optional<std::string> numericText(std::string_view bytes) {
    if (bytes.size() < 8) return std::nullopt;
    const auto count = readBig<std::int16_t>(bytes.data());
    const auto weight = readBig<std::int16_t>(bytes.data() + 2);
    const auto sign = readBig<std::uint16_t>(bytes.data() + 4);
    const auto scale = readBig<std::int16_t>(bytes.data() + 6);
    if (count < 0 || scale < 0 || bytes.size() != 8 + 2 * static_cast<std::size_t>(count)) return std::nullopt;
    switch (sign) {
    case 0xC000: return "NaN";
    case 0xD000: return "Infinity";
    case 0xF000: return "-Infinity";
    case 0x0000:
    case 0x4000: break;
    default: return std::nullopt;
    }
    const auto group = [&](int index) -> int {
        return index >= 0 && index < count ? readBig<std::int16_t>(bytes.data() + 8 + 2 * index) : 0;
    };
    std::string text = sign == 0x4000 ? "-" : "";
    // The groups before the point: those of weights weight down to 0.
    if (weight < 0) {
        text += '0';
    } else {
        for (int w = 0; w <= weight; ++w) {
            char digits[8];
            std::snprintf(digits, sizeof digits, w == 0 ? "%d" : "%04d", group(w));
            text += digits;
        }
    }
    if (scale > 0) {
        text += '.';
        // Group index of the first group after the point.
        int index = weight + 1;
        std::string fraction;
        while (static_cast<int>(fraction.size()) < scale) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%04d", group(index++));
            fraction += digits;
        }
        fraction.resize(static_cast<std::size_t>(scale));
        text += fraction;
    }
    return text;
}

}  // namespace odbc::pg
