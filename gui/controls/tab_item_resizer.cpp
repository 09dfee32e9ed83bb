/*
 * GetPosition has to run before the other two: Placement divides by the recorded height Ho, and
 * SetPosition turns its result into a move, taking the left edge from where the control stands
 * now.
 */
#include "controls/tab_item_resizer.h"

#include "controls/control_tree.h"

#include <QWidget>

namespace tarnwick {

void TabItemResizer::GetPosition(const QWidget& ctl, float w, float h) {
    const TwipRect place = placeInContainer(ctl);
    left = place.left;
    top = place.top;
    Width = place.width;
    Height = place.height;
    name = ctl.objectName().toStdString();
    Wo = w;
    Ho = h;
}

TabItemPlacement TabItemResizer::Placement(ControlKind kind, float w, float h, float topMin) const {
    TabItemPlacement placement;
    placement.width = kind == ControlKind::Label ? Width : Width - Wo + w;
    placement.top = top / Ho * h;
    if (static_cast<float>(topMin + 20) > placement.top) placement.top = topMin + 20;
    placement.height = Height;
    // The height is cut only once the top is settled. A list box recorded at top 300 and 2400 high
    // in 3000, with h 1500 and topMin 330, gets top 350 and height 1200, cut to 1150.
    if (kind == ControlKind::ListBox) {
        placement.height = Height / Ho * h;
        if (static_cast<float>(placement.top + placement.height) > h) placement.height = h - placement.top;
    }
    placement.keepHeight = kind == ControlKind::ComboBox;
    return placement;
}

void TabItemResizer::SetPosition(QWidget& ctl, float w, float h, float topMin) const {
    const TabItemPlacement placement = Placement(controlKind(ctl), w, h, topMin);
    const TwipRect current = placeInContainer(ctl);
    moveInContainer(
        ctl, {current.left, placement.top, placement.width, placement.keepHeight ? current.height : placement.height});
}

}  // namespace tarnwick
