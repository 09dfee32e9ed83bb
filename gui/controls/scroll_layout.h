#pragma once
// The arithmetic of the scrolled container, in twips: which bars the contained controls need,
// where the bars go and their ranges, and how far the controls move when a bar's value changes.

#include "common/framework/form_conventions.h"

#include <cstdint>
#include <vector>

namespace tarnwick {

struct ScrollBarPlace {
    bool needed = false;
    TwipRect place;  // the bar's thickness is kept
    std::int32_t Max = 0;
    std::int32_t SmallChange = 0;
    std::int32_t LargeChange = 0;
};

struct ScrollLayout {
    ScrollBarPlace horizontal;
    ScrollBarPlace vertical;
    bool plugNeeded = false;
    TwipRect plug;  // fills the corner between the two bars
};

// The bars for controls at the given places in an inner area of width x height, the
// horizontal bar barHeight high and the vertical one barWidth wide.
ScrollLayout ArrangeScrollBars(const std::vector<TwipRect>& contained, float width, float height, float barHeight,
                               float barWidth);

// How far the contained controls have been moved from their unscrolled places.
class ScrollOffset {
public:
    // The move that the bars' values ask for: (dx, dy), now applied.
    std::pair<float, float> Apply(std::int32_t horizontalValue, std::int32_t verticalValue);
    float x() const { return x_; }
    float y() const { return y_; }

private:
    float x_ = 0;
    float y_ = 0;
};

}  // namespace tarnwick
