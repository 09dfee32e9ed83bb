#pragma once
// The arithmetic of the movable text box, in twips: a band HandleSize wide around the text
// with a corner square, which band part a press hits, and moving and resizing the box inside
// its parent within its size limits.

#include "common/framework/form_conventions.h"

namespace tarnwick {

enum class Band { None, Left, Right, Top, Bottom };

struct DragBoxLayout {
    TwipRect text;
    TwipRect corner;
};

class DragBox {
public:
    float HandleSize = 45;
    float MinWidth = 240;
    float MaxWidth = 100000;
    float MinHeight = 240;
    float MaxHeight = 100000;

    // The text box and the corner square of a box width x height.
    DragBoxLayout Layout(float width, float height) const;
    // The band part under a press at (x, y) of a box width x height: none on the middle line
    // and in the corner squares.
    Band BandAt(float x, float y, float width, float height) const;
    // The box moved by (dx, dy), kept inside a parent of parentWidth x parentHeight.
    TwipRect Move(const TwipRect& box, float dx, float dy, float parentWidth, float parentHeight) const;
    // The box resized by (dw, dh): not beyond the parent's right and bottom edges, and within
    // the limits.
    TwipRect Resize(const TwipRect& box, float dw, float dh, float parentWidth, float parentHeight) const;
};

}  // namespace tarnwick
