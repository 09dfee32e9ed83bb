#pragma once
// Re-lays out the controls on the pages of the tab controls of one proportional container:
// Init records them once with the tab control's size, DoResize places them again for its
// current size. Nothing happens for a control that is no tab control.

#include "controls/tab_item_resizer.h"

class QWidget;

namespace tarnwick {

class TabsResizer {
public:
    void Init(const QWidget& sst);
    void DoResize(const QWidget& sst);

    const TiRz_Collection& TabItems() const { return TabItems_; }

private:
    TiRz_Collection TabItems_;
};

}  // namespace tarnwick
