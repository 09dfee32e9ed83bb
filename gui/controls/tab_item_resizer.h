#pragma once
// One control on a tab page, recorded with the tab control's size, and placed again when the
// tab control changes size: its left edge stays, its width changes by as much as the tab
// control's did (a label keeps its width), its top is scaled but never rises into the row of
// tabs, and a list box scales its height and ends at the tab control's bottom. Places count
// from the tab control's corner, in twips.

#include "common/helpers/keyed_list.h"
#include "controls/control_kind.h"

#include <string>

class QWidget;

namespace tarnwick {

// Where SetPosition puts a control: a new top, width and (unless keepHeight) height.
struct TabItemPlacement {
    float top = 0;
    float width = 0;
    float height = 0;
    bool keepHeight = false;  // combo boxes choose their own height
};

class TabItemResizer {
public:
    float left = 0;
    float top = 0;
    float Width = 0;
    float Height = 0;
    std::string name;
    float Wo = 0;  // the tab control's size when the control was recorded
    float Ho = 0;

    // Records the control's place and name, with the tab control's width w and height h.
    void GetPosition(const QWidget& ctl, float w, float h);
    // Moves the control for the tab control's current size, its row of tabs topMin high.
    void SetPosition(QWidget& ctl, float w, float h, float topMin) const;
    // The arithmetic of SetPosition for a control of kind.
    TabItemPlacement Placement(ControlKind kind, float w, float h, float topMin) const;
};

// The controls of a container's tab pages, by name.
using TiRz_Collection = KeyedList<TabItemResizer, ReplaceSupport::Without>;

}  // namespace tarnwick
