#pragma once
// The arithmetic of the record grids, in twips: how many rows of 240 twips fit a grid, the
// width left for the value column, and which character boundary a click lands on; and the
// record of the long fields a grid leaves out.

#include "automation/collection.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tarnwick {

inline constexpr float kRecordRowHeight = 240;
inline constexpr float kRecordGridFrame = 90;
inline constexpr float kFieldNameWidth = 1500;
inline constexpr float kCheckColumnWidth = 300;
inline constexpr float kScrollBarAllowance = 248;

// The long fields (attribute adFldLong) that the last report left out of the grid.
struct OmittedLongFieldReport {
    std::string OmittedLongFields;  // their names joined by ", ", in field order
    // Their 1-based positions among the fields, by name; filled in mode "R" only.
    std::shared_ptr<automation::Collection> OmittedLongFieldIndex;
};

struct RecordGridFit {
    bool overflow = false;  // more rows than fit: the grid keeps its height and makes room for a bar
    float height = 0;       // the grid's height
    float valueWidth = 0;   // the value column's width, the check column included
};

// The fit of rows of 240 twips into a grid of width x height.
RecordGridFit FitRecordGrid(std::int32_t rows, float width, float height);

// The 1-based caret index nearest to x within a text of length characters, where
// widthOfFirst(n) is the width of its first n characters in twips.
std::size_t CaretIndexAt(std::size_t length, float x, const std::function<float(std::size_t)>& widthOfFirst);
// i + 1 when x lies in the right half of character i (between leftEdge and rightEdge), else i.
std::size_t NearestCaret(float leftEdge, float rightEdge, float x, std::size_t i);

}  // namespace tarnwick
