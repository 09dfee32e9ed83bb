#pragma once
// Where a control sits as the forms see it. A control on a tab page belongs to the tab
// control: its place counts from the tab control's corner (the page's offset added). Any other
// control's place counts from its parent's inner corner (inside the parent's border).

#include "common/framework/form_conventions.h"

#include <vector>

class QTabWidget;
class QWidget;

namespace tarnwick {

// The tab control whose page the widget is, or none.
QTabWidget* tabControlOfPage(const QWidget& page);
// The tab control that holds the control on one of its pages, or none.
QTabWidget* tabControlOf(const QWidget& control);

// The height of the tab control's row of tabs, in twips.
float tabRowHeight(const QTabWidget& tabs);

// The control's place in its container, in twips, and moving it there.
TwipRect placeInContainer(const QWidget& control);
void moveInContainer(QWidget& control, const TwipRect& place);

// The container's inner area (inside its border), at 0, 0, in twips.
TwipRect innerArea(const QWidget& container);

// The controls whose container is the frame or tab control (those on its pages), in the
// window's order; none for any other control.
std::vector<QWidget*> GetChildren(const QWidget& container);

// The widgets placed directly in the container (its child widgets that are no windows).
std::vector<QWidget*> containedControls(const QWidget& container);

}  // namespace tarnwick
