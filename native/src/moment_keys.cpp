/*
 * Lets a date-time key in a SQLite destination be matched by a range of texts where the statement
 * had a plain equality. The constructor rewrites the key conditions and records which value or
 * bound each marker takes; number then gives the marker to bind, and fill writes the bounds of a
 * batch of rows into the buffers that texts hands out. With another driver, conditions that do not
 * parse or no moment among the keys, the statement stays as given and value k keeps marker k + 1.
 */
#include "moment_keys.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "date_time_text.h"
#include "db_connection.h"
#include "odbc/sql_types.h"
#include "plain_insert.h"
#include "sqltext/date_time_ranges.h"

namespace vumo {
namespace {

// Room for the longest text of a range but the key's own: "yyyy-mm-ddThh:mm:ss.ffffff".
constexpr int32_t kBoundWidth = 32;
// Room for a key's own text, which a key column of text may hold at any length the program
// compares keys of; a longer text finds no row (and the write says so).
constexpr int32_t kOwnWidth = 1024;

// Bound 0 is the key's own text; the other bounds are generated and short.
int32_t widthOf(size_t bound) { return bound == 0 ? kOwnWidth : kBoundWidth; }

// The range of the texts of a value that holds a moment; none for a Null or no valid date.
std::optional<sqltext::DateTimeTextRange> rangeOf(const ColumnBuffer& values, int32_t row) {
    if (values.indicator(row) == SQL_NULL_DATA) return std::nullopt;
    // The indicator may be negative or larger than the buffer, so the length is held between 0 and
    // the width less the terminator: width 11 with indicator 40 reads 10 bytes.
    if (values.isText()) {
        const auto length = std::min<size_t>(static_cast<size_t>(std::max<SQLLEN>(values.indicator(row), 0)),
                                             static_cast<size_t>(std::max(values.width() - 1, 0)));
        return sqltext::textRangeOf(std::string_view(static_cast<const char*>(values.element(row)), length));
    }
    if (values.cType() == SQL_C_TYPE_DATE) {
        const auto& date = *static_cast<const SQL_DATE_STRUCT*>(values.element(row));
        if (!isValidTimestamp(SQL_TIMESTAMP_STRUCT{date.year, date.month, date.day, 0, 0, 0, 0})) return std::nullopt;
        return sqltext::dateTimeTextRange(odbc::dateTimeValueOf(date));
    }
    const auto& stamp = *static_cast<const SQL_TIMESTAMP_STRUCT*>(values.element(row));
    if (!isValidTimestamp(stamp)) return std::nullopt;
    return sqltext::dateTimeTextRange(odbc::dateTimeValueOf(stamp));
}

// A text that does not fit with its terminator becomes NULL and is not cut, since a shortened key
// could match a different row. A width of 32 takes 31 characters at most.
void put(ColumnBuffer& texts, int32_t row, const std::string& text) {
    if (text.size() >= static_cast<size_t>(texts.width())) {
        texts.indicator(row) = SQL_NULL_DATA;
        return;
    }
    const size_t length = text.size();
    std::memcpy(texts.element(row), text.data(), length);
    static_cast<char*>(texts.element(row))[length] = '\0';
    texts.indicator(row) = static_cast<SQLLEN>(length);
}

}  // namespace

// Text counts as a moment only where the column itself is a date; date and timestamp buffers count
// whatever the column's type.
bool MomentKeys::holdsMoment(const ColumnBuffer& buffer, const ColumnDescription& column) {
    const SQLSMALLINT cType = buffer.cType();
    if (cType == SQL_C_TIMESTAMP || cType == SQL_C_TYPE_DATE) return true;
    return cType == SQL_C_CHAR && (column.sqlType == SQL_DATE || column.sqlType == SQL_TYPE_DATE);
}

MomentKeys::MomentKeys(const DbConnection& destination, const std::string& statement,
                       const std::function<bool(size_t)>& isMoment, int32_t rows)
    : statement_(statement) {
    if (!destination.isSqliteDriver()) return;
    const std::optional<KeyConditions> keys = parseKeyConditions(statement);
    if (!keys) return;
    std::string conditions;
    for (size_t j = 0; j < keys->columns.size(); ++j) {
        // Values are numbered through the whole statement: those before the conditions come first,
        // then the keys.
        const size_t value = keys->markersBefore + j;
        const bool ranged = isMoment(value);
        if (ranged) ranged_.push_back({value, {}});
        conditions +=
            (j ? " AND " : "") + (ranged ? sqltext::boundDateTimeRange(keys->columns[j]) : keys->columns[j] + " = ?");
    }
    if (ranged_.empty()) return;
    for (Ranged& range : ranged_)
        for (size_t bound = 0; bound < sqltext::kBoundRangeTexts; ++bound)
            range.bounds.emplace_back(std::max(rows, 1), widthOf(bound), SQL_VARCHAR);
    // Everything from the start of the conditions is replaced, so this relies on them being the
    // statement's end.
    statement_ = statement.substr(0, keys->start) + (keys->parenthesised ? " (" : " ") + conditions +
                 (keys->parenthesised ? ")" : "");
    // The table follows the order of the markers in the new text. With one value before a single
    // ranged key, value 0 has marker 1 and bound b of value 1 has marker 2 + b.
    const size_t values = keys->markersBefore + keys->columns.size();
    for (size_t value = 0; value < values; ++value) {
        if (!isRanged(value)) {
            markers_.push_back({value, kWhole});
            continue;
        }
        for (size_t bound = 0; bound < sqltext::kBoundRangeTexts; ++bound)
            markers_.push_back({value, static_cast<int>(bound)});
    }
}

MomentKeys::Ranged* MomentKeys::find(size_t value) {
    const auto found = std::find_if(ranged_.begin(), ranged_.end(), [&](const Ranged& r) { return r.value == value; });
    return found == ranged_.end() ? nullptr : &*found;
}

bool MomentKeys::isRanged(size_t value) const {
    return std::any_of(ranged_.begin(), ranged_.end(), [&](const Ranged& r) { return r.value == value; });
}

// Marker numbers start at 1, as ODBC counts them. A value that is not ranged is looked up with
// kWhole.
SQLUSMALLINT MomentKeys::number(size_t value, int bound) const {
    if (markers_.empty()) return static_cast<SQLUSMALLINT>(value + 1);
    for (size_t m = 0; m < markers_.size(); ++m)
        if (markers_[m].value == value && markers_[m].bound == bound) return static_cast<SQLUSMALLINT>(m + 1);
    return static_cast<SQLUSMALLINT>(value + 1);
}

// Call it with no more rows than the constructor was given, as the buffers were sized then. A key
// without a valid moment gets NULL in all its bounds, which also clears what an earlier batch left
// in that row.
void MomentKeys::fill(const Values& values, int32_t rows) {
    for (Ranged& range : ranged_) {
        const ColumnBuffer& moments = values(range.value);
        for (int32_t row = 0; row < rows; ++row) {
            const std::optional<sqltext::DateTimeTextRange> texts = rangeOf(moments, row);
            if (!texts) {
                for (ColumnBuffer& bound : range.bounds) bound.indicator(row) = SQL_NULL_DATA;
                continue;
            }
            const auto bounds = sqltext::boundRangeTexts(*texts);
            for (size_t bound = 0; bound < bounds.size(); ++bound) put(range.bounds[bound], row, *bounds[bound]);
        }
    }
}

// Only for a value that isRanged confirms, since find gives null for others; a bound out of range
// throws.
ColumnBuffer& MomentKeys::texts(size_t value, int bound) { return find(value)->bounds.at(static_cast<size_t>(bound)); }

// The size leaves out the terminator: 1,023 for bound 0 and 31 for the others.
ColumnDescription MomentKeys::textDescription(int bound) {
    ColumnDescription description{};
    description.sqlType = SQL_VARCHAR;
    description.columnSize = static_cast<SQLULEN>(widthOf(static_cast<size_t>(bound)) - 1);
    return description;
}

}  // namespace vumo
