#include "controls/tabs_resizer.h"

#include "controls/control_tree.h"

#include <QTabWidget>

#include <memory>

namespace tarnwick {

void TabsResizer::Init(const QWidget& sst) {
    if (controlKind(sst) != ControlKind::TabControl) return;
    const TwipRect size = twipGeometry(sst);
    for (const QWidget* control : GetChildren(sst)) {
        auto item = std::make_shared<TabItemResizer>();
        item->GetPosition(*control, size.width, size.height);
        TabItems_.Add(item, item->name);  // a name already recorded keeps its first entry
    }
}

void TabsResizer::DoResize(const QWidget& sst) {
    if (controlKind(sst) != ControlKind::TabControl) return;
    const TwipRect size = twipGeometry(sst);
    const float topMin = tabRowHeight(static_cast<const QTabWidget&>(sst));
    // Only the controls on this tab control's pages: another tab control's controls of the same
    // name are not reached.
    for (QWidget* control : GetChildren(sst)) {
        const std::string name = control->objectName().toStdString();
        if (TabItems_.Exists(name))
            TabItems_.Item(automation::Variant(name))->SetPosition(*control, size.width, size.height, topMin);
    }
}

}  // namespace tarnwick
