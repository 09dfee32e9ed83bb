/*
 * Keeps text twins of timestamp columns and lets them stand in for the originals when parameters
 * are bound. The constructor picks the columns, fill converts one row set, and its result tells
 * the caller whether the texts may be sent. That choice then goes to bound or to InPlace, so fill
 * has to run first for each row set.
 */
#include "timestamp_texts.h"

#include <sqlext.h>

#include <cstring>
#include <string>

#include "date_time_text.h"
#include "db_connection.h"
#include "odbc/sql_types.h"

namespace vumo {
namespace {

constexpr auto kTextWidth = static_cast<int32_t>(kTimestampTextWidth);

bool isTimestampBuffer(const ColumnBuffer& buffer) { return buffer.cType() == SQL_C_TIMESTAMP; }

}  // namespace

TimestampTexts::TimestampTexts(const DbConnection& destination, const std::vector<ColumnBuffer>& buffers,
                               int32_t rows) {
    // For other drivers twins_ stays empty: fill returns false and bound gives the original
    // buffers.
    if (!destination.isMariaDbDriver() && !destination.isSqliteDriver()) return;
    for (const ColumnBuffer& buffer : buffers) {
        // Each buffer gets an entry, empty for other types, so that both lists share their
        // indexes.
        twins_.emplace_back();
        if (isTimestampBuffer(buffer)) twins_.back().emplace(rows, kTextWidth + 1, SQL_VARCHAR);
    }
}

bool TimestampTexts::fill(const std::vector<ColumnBuffer>& buffers, int32_t rows) {
    std::string text;
    for (size_t column = 0; column < twins_.size(); ++column) {
        if (!twins_[column]) continue;
        const ColumnBuffer& stamps = buffers[column];
        ColumnBuffer& texts = *twins_[column];
        for (int32_t row = 0; row < rows; ++row) {
            if (stamps.indicator(row) == SQL_NULL_DATA) {
                texts.indicator(row) = SQL_NULL_DATA;
                continue;
            }
            const auto& stamp = *static_cast<const SQL_TIMESTAMP_STRUCT*>(stamps.element(row));
            // Rows converted before this one stay in the twins, so after false the whole set must
            // go as timestamps.
            if (!isValidTimestamp(stamp)) return false;
            text = odbc::dateTimeText(stamp);
            if (text.size() > static_cast<size_t>(kTextWidth)) return false;
            // The NUL is copied too, while the indicator counts only the characters.
            std::memcpy(texts.element(row), text.c_str(), text.size() + 1);
            texts.indicator(row) = static_cast<SQLLEN>(text.size());
        }
    }
    return !twins_.empty();
}

ColumnBuffer& TimestampTexts::bound(std::vector<ColumnBuffer>& buffers, size_t index, bool texts) {
    return texts && index < twins_.size() && twins_[index] ? *twins_[index] : buffers[index];
}

TimestampTexts::InPlace::InPlace(TimestampTexts& texts, std::vector<ColumnBuffer>& buffers, bool swap)
    : texts_(texts), buffers_(buffers), swap_(swap) {
    swapAll();
}

// Swapping a second time puts each storage back where it was.
TimestampTexts::InPlace::~InPlace() { swapAll(); }

void TimestampTexts::InPlace::swapAll() {
    if (!swap_) return;
    for (size_t i = 0; i < texts_.twins_.size() && i < buffers_.size(); ++i) {
        if (texts_.twins_[i]) std::swap(buffers_[i], *texts_.twins_[i]);
    }
}

}  // namespace vumo
