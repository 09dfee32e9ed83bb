#include "controls/control_tree.h"

#include "controls/control_kind.h"

#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>
#include <QWidget>

namespace tarnwick {

QTabWidget* tabControlOfPage(const QWidget& page) {
    const QWidget* stack = page.parentWidget();
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(const_cast<QWidget*>(&page)) >= 0 ? tabs : nullptr;
}

QTabWidget* tabControlOf(const QWidget& control) {
    return control.parentWidget() ? tabControlOfPage(*control.parentWidget()) : nullptr;
}

namespace {

// A tab control lays its pages out only while it is shown, so where a page starts is asked of
// the style, as the tab control itself does: the same before and after the first show.
struct TabControlStyle : QTabWidget {
    static QStyleOptionTabWidgetFrame optionOf(const QTabWidget& tabs) {
        QStyleOptionTabWidgetFrame option;
        (tabs.*(&TabControlStyle::initStyleOption))(&option);
        return option;
    }
    static QRect element(const QTabWidget& tabs, QStyle::SubElement element) {
        const QStyleOptionTabWidgetFrame option = optionOf(tabs);
        return tabs.style()->subElementRect(element, &option, &tabs);
    }
};

// Where the container's coordinates start, in the control's parent's pixels: the inside of a
// bordered container, or the tab control's corner for a control on a page.
QPoint containerOrigin(const QWidget& control) {
    const QWidget* parent = control.parentWidget();
    if (!parent) return {};
    if (const QTabWidget* tabs = tabControlOf(control))
        return -TabControlStyle::element(*tabs, QStyle::SE_TabWidgetTabContents).topLeft();
    return qobject_cast<const QFrame*>(parent) ? parent->contentsRect().topLeft() : QPoint();
}

}  // namespace

float tabRowHeight(const QTabWidget& tabs) {
    return pixelsToTwips(TabControlStyle::element(tabs, QStyle::SE_TabWidgetTabBar).height());
}

TwipRect placeInContainer(const QWidget& control) {
    return twipRect(control.geometry().translated(-containerOrigin(control)));
}

void moveInContainer(QWidget& control, const TwipRect& place) {
    control.setGeometry(pixelRect(place).translated(containerOrigin(control)));
}

TwipRect innerArea(const QWidget& container) {
    const QRect inner = qobject_cast<const QFrame*>(&container) ? container.contentsRect() : container.rect();
    return {0, 0, pixelsToTwips(inner.width()), pixelsToTwips(inner.height())};
}

std::vector<QWidget*> containedControls(const QWidget& container) {
    std::vector<QWidget*> controls;
    for (QObject* child : container.children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) controls.push_back(widget);
    return controls;
}

std::vector<QWidget*> GetChildren(const QWidget& container) {
    const ControlKind kind = controlKind(container);
    if (kind == ControlKind::Frame) return containedControls(container);
    if (kind != ControlKind::TabControl) return {};
    const auto& tabs = static_cast<const QTabWidget&>(container);
    std::vector<QWidget*> controls;
    for (int page = 0; page < tabs.count(); ++page)
        for (QWidget* control : containedControls(*tabs.widget(page))) controls.push_back(control);
    return controls;
}

}  // namespace tarnwick
