/*
 * Decides, in twips, whether a record grid needs a scroll bar and which caret position a click
 * means. FitRecordGrid compares the row count with the rows the height holds; CaretIndexAt bisects
 * over text widths that its caller measures, so neither needs a widget.
 */
#include "controls/record_grid_layout.h"

#include <cmath>

namespace tarnwick {

RecordGridFit FitRecordGrid(std::int32_t rows, float width, float height) {
    RecordGridFit fit;
    // Rounding counts a nearly fitting row: at height 2400, (2400 - 90) / 240 = 9.625 gives 10, so
    // 10 rows grow the grid to 2490.
    const auto rowsThatFit = static_cast<std::int32_t>(std::nearbyint((height - kRecordGridFrame) / kRecordRowHeight));
    fit.overflow = rows > rowsThatFit;
    fit.height = fit.overflow ? height : static_cast<float>(rows) * kRecordRowHeight + kRecordGridFrame;
    fit.valueWidth = width - 100 - kFieldNameWidth - (fit.overflow ? kScrollBarAllowance : 0);
    return fit;
}

std::size_t NearestCaret(float leftEdge, float rightEdge, float x, std::size_t i) {
    return x >= (leftEdge + rightEdge) / 2 ? i + 1 : i;
}

std::size_t CaretIndexAt(std::size_t length, float x, const std::function<float(std::size_t)>& widthOfFirst) {
    if (x < 0) return 1;
    if (x > widthOfFirst(length)) return length + 1;
    auto edges = [&](std::size_t i) {
        const float right = std::round(widthOfFirst(i));
        const float left = i < 2 ? 0 : std::round(widthOfFirst(i - 1));
        return std::pair{left, right};
    };
    // Empty text with x at 0 skips the loop with high = 0 and still yields caret 1.
    std::size_t low = 1;
    std::size_t high = length;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        const auto [left, right] = edges(mid);
        if (x < left)
            high = mid - 1;
        else if (x > right)
            low = mid + 1;
        else
            return NearestCaret(left, right, x, mid);
    }
    const auto [left, right] = edges(high);
    return NearestCaret(left, right, x, high);
}

}  // namespace tarnwick
