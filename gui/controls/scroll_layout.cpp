/*
 * Works out which scroll bars a container needs and how far its contents move. ArrangeScrollBars
 * measures how far the places reach right and down and gives each needed bar its place and range;
 * ScrollOffset turns the bars' values into moves relative to those already applied.
 */
#include "controls/scroll_layout.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

namespace {

// Rounded to the nearest whole number, halves to even, as a bar's properties take it.
std::int32_t barValue(float value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

ScrollBarPlace barFor(float extent, float visible, const TwipRect& place) {
    ScrollBarPlace bar;
    bar.needed = true;
    bar.place = place;
    // With extent 5000 and visible 4000, Max is 1000, SmallChange 200 and LargeChange 3600.
    bar.Max = barValue(extent - visible);
    bar.SmallChange = barValue((extent - visible) / 5);
    bar.LargeChange = barValue(visible * 0.9f);
    return bar;
}

}  // namespace

ScrollLayout ArrangeScrollBars(const std::vector<TwipRect>& contained, float width, float height, float barHeight,
                               float barWidth) {
    float extentX = 0;
    float extentY = 0;
    for (const TwipRect& place : contained) {
        extentX = std::max(extentX, place.right());
        extentY = std::max(extentY, place.bottom());
    }
    float visibleWidth = width;
    float visibleHeight = height;
    // Each bar takes room from the other, so the width is tested again once the vertical bar is
    // in. No third test is needed: a late horizontal bar only lowers visibleHeight, and the
    // vertical bar is already there.
    bool horizontal = extentX > visibleWidth;
    if (horizontal) visibleHeight -= barHeight;
    const bool vertical = extentY > visibleHeight;
    if (vertical) {
        visibleWidth -= barWidth;
        if (!horizontal && extentX > visibleWidth) {
            horizontal = true;
            visibleHeight -= barHeight;
        }
    }

    ScrollLayout layout;
    if (horizontal) layout.horizontal = barFor(extentX, visibleWidth, {0, visibleHeight, visibleWidth, barHeight});
    if (vertical) layout.vertical = barFor(extentY, visibleHeight, {visibleWidth, 0, barWidth, visibleHeight});
    layout.plugNeeded = horizontal && vertical;
    if (layout.plugNeeded) layout.plug = {visibleWidth, visibleHeight, barWidth, barHeight};
    return layout;
}

std::pair<float, float> ScrollOffset::Apply(std::int32_t horizontalValue, std::int32_t verticalValue) {
    // The offset is the negated bar value: going from 100 to 40 returns dx = 60 and leaves x_ at
    // -40.
    const float dx = -static_cast<float>(horizontalValue) - x_;
    const float dy = -static_cast<float>(verticalValue) - y_;
    x_ += dx;
    y_ += dy;
    return {dx, dy};
}

}  // namespace tarnwick
