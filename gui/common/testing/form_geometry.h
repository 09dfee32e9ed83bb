#pragma once
// What of a form's widgets shows, by their geometry: a widget's rectangle cut by each of its
// parents', so that a part that a parent clips away counts as not shown.

#include <QRect>
#include <QWidget>

#include <string>
#include <vector>

namespace tarnwick::testing {

// The part of widget that shows inside form, in form's coordinates.
QRect shownRect(const QWidget& widget, const QWidget& form);

// The widget's names from form down to it, "Frame3/Label2" (a widget without a name by its
// class).
std::string ControlPath(const QWidget& widget, const QWidget& form);

// What spoils the bottom of a form whose status bar (named "StatusBar1") ends it: the status
// bar not as wide as the form or not at its bottom edge, a widget showing beside or below the
// status bar's top, a scroll bar of which only a part shows. Each named; none: empty.
std::vector<std::string> StatusBarEdgeFaults(const QWidget& form);

}  // namespace tarnwick::testing
