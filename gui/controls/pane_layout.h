#pragma once
// The arithmetic of the pane container, in twips and single precision: the pane Tags, the
// three-pass share of the container's length among the visible panes, the sashes between them
// and the drag of a sash. The widget hands in its controls' Tags, places and visibility and
// applies the places that come out.

#include "common/framework/form_conventions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The value of the entry token in a pane Tag ("PaneNum=2;PaneMin=720;"): found by its first
// "token=" in any letter case, ending before the next ";"; dflt when either is missing.
std::string TagToken(std::string_view tag, std::string_view token, std::string_view dflt);
// The Tag with the entry token written (an earlier entry of it removed) at its end.
std::string WithTagToken(std::string_view tag, std::string_view token, std::string_view value);

// One pane record with the state of its control.
struct Pane {
    bool present = false;  // a control holds this pane number
    bool visible = false;
    TwipRect rect;  // the control's place in the container
    float PaneMin = 0;
    float PaneMax = 10000;
    float Size = 0;
};

class PaneLayout {
public:
    bool Vertical = true;
    float SashSize = 40;

    // Pane records 1 to PaneCount(), rebuilt by LoadPanes; index 0 holds pane 1.
    std::vector<Pane> Panes;
    // Entry k: the middle of the sash after the (k+1)-th visible pane, from the top (stacked) or
    // the left edge. One entry per visible pane.
    std::vector<float> SashPositions;
    std::int32_t SashCount = 0;

    bool Dragging = false;
    int SashBefore = 0;  // pane numbers of the panes on both sides of the dragged sash
    int SashAfter = 0;
    float DragLast = 0;

    int PaneCount() const { return static_cast<int>(Panes.size()); }

    // Rebuilds the pane records from the Tags of the contained controls, in the host's order.
    // Returns each control's pane number: 0 for a control whose Tag gives no usable "PaneNum"
    // (missing, no number, outside 1 to the number of controls, or taken by an earlier control):
    // such a control is no pane and stays where it is.
    std::vector<int> LoadPanes(const std::vector<std::string>& tags);

    // Shares the inner length among the visible panes and gives each its new rect. False, with
    // nothing changed, when no pane is visible.
    bool ArrangePanes(float innerWidth, float innerHeight);

    // The sash under a point of the container (width x height), or -1.
    int SashAt(float x, float y, float width, float height) const;
    // The container's pointer for a point: the sizing pointer over a sash, else the arrow.
    MousePointer SashPointer(float x, float y, float width, float height) const;
    // The sizing pointer of the container's direction.
    MousePointer SizingPointer() const { return Vertical ? MousePointer::SizeNS : MousePointer::SizeWE; }

    // Mouse down at (x, y): finds the panes before and after the point and starts a drag.
    bool BeginDrag(float x, float y);
    // One drag step to coordinate p (y stacked, x side by side): resizes pane SashBefore and
    // resizes and moves pane SashAfter within their limits. True when the step was applied.
    bool DragSash(float p);
    // Mouse up: the last step, and the drag ends. True when the step was applied.
    bool EndDrag(float p);

private:
    float along(const TwipRect& rect) const { return Vertical ? rect.height : rect.width; }
    float start(const TwipRect& rect) const { return Vertical ? rect.top : rect.left; }
    Pane& pane(int number) { return Panes[static_cast<std::size_t>(number) - 1]; }
    bool shown(const Pane& p) const { return p.present && p.visible; }
    void setAlong(TwipRect& rect, float size) const;
    void setStart(TwipRect& rect, float value) const;
    // After a drag step: each sash follows the end of the visible pane before it, so that the
    // sizing pointer shows where the sash now is.
    void placeSashesAfterPanes();
};

}  // namespace tarnwick
