/*
 * Computes the layout, hit areas and limited moves and resizes of the box from plain numbers,
 * without touching a widget or keeping state between calls.
 */
#include "controls/drag_box.h"

#include <algorithm>

namespace tarnwick {

DragBoxLayout DragBox::Layout(float width, float height) const {
    const float h = HandleSize;
    // With HandleSize 45, a box of 2000 x 1000 gets its text at 45, 45 sized 1910 x 910 and its
    // corner at 1955, 955.
    return {{h, h, std::max(width - 2 * h, 0.0f), std::max(height - 2 * h, 8.0f)}, {width - h, height - h, h, h}};
}

Band DragBox::BandAt(float x, float y, float width, float height) const {
    const float h = HandleSize;
    // In a box of 1000 x 600, (500, 10) is Top, (20, 300) is Left and (20, 20) falls in a corner
    // square, so None.
    if (h < x && x < width - h) {
        if (y < height / 2) return Band::Top;
        if (y > height / 2) return Band::Bottom;
        return Band::None;
    }
    if (y <= h || y >= height - h) return Band::None;
    if (x < width / 2) return Band::Left;
    if (x > width / 2) return Band::Right;
    return Band::None;
}

TwipRect DragBox::Move(const TwipRect& box, float dx, float dy, float parentWidth, float parentHeight) const {
    if (dx == 0 && dy == 0) return box;
    TwipRect moved = box;
    moved.left = std::max(box.left + dx, 0.0f);
    moved.top = std::max(box.top + dy, 0.0f);
    // A box larger than its parent ends up on the parent's right or bottom edge.
    if (moved.left > parentWidth - box.width) moved.left = parentWidth - box.width;
    if (moved.top > parentHeight - box.height) moved.top = parentHeight - box.height;
    return moved;
}

TwipRect DragBox::Resize(const TwipRect& box, float dw, float dh, float parentWidth, float parentHeight) const {
    if (dw == 0 && dh == 0) return box;
    TwipRect resized = box;
    resized.width = std::min(box.width + dw, parentWidth - box.left);
    // The minimum is applied after the parent's edge and wins: at left 900 in a parent 1000 wide,
    // 100 becomes 240.
    if (resized.width < MinWidth) resized.width = MinWidth;
    if (resized.width > MaxWidth) resized.width = MaxWidth;
    resized.height = std::min(box.height + dh, parentHeight - box.top);
    if (resized.height < MinHeight) resized.height = MinHeight;
    if (resized.height > MaxHeight) resized.height = MaxHeight;
    return resized;
}

}  // namespace tarnwick
