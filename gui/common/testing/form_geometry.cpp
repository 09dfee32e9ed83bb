/*
 * Walks from a widget up through its parents to name it and to work out which part of it shows.
 * The status bar check applies both to the form's descendants and gathers faults as text. Both
 * walks stop below the form, which must be an ancestor of the widget for the coordinate mapping to
 * hold.
 */
#include "common/testing/form_geometry.h"

#include "common/testing/widget_finder.h"

#include <QScrollBar>
#include <QStatusBar>

namespace tarnwick::testing {
namespace {

std::string nameOf(const QWidget& widget) {
    return widget.objectName().isEmpty() ? widget.metaObject()->className() : widget.objectName().toStdString();
}

}  // namespace

std::string ControlPath(const QWidget& widget, const QWidget& form) {
    std::string path = nameOf(widget);
    for (const QWidget* parent = widget.parentWidget(); parent && parent != &form; parent = parent->parentWidget())
        path = nameOf(*parent) + "/" + path;
    return path;
}

QRect shownRect(const QWidget& widget, const QWidget& form) {
    QRect shown(widget.mapTo(&form, QPoint(0, 0)), widget.size());
    for (const QWidget* parent = widget.parentWidget(); parent && parent != &form; parent = parent->parentWidget())
        shown &= QRect(parent->mapTo(&form, QPoint(0, 0)), parent->size());
    return shown & form.rect();
}

std::vector<std::string> StatusBarEdgeFaults(const QWidget& form) {
    std::vector<std::string> faults;
    const auto& bar = findWidget<QStatusBar>(form, "StatusBar1");
    if (bar.geometry() != QRect(0, form.height() - bar.height(), form.width(), bar.height()))
        faults.push_back("the status bar does not fill the form's bottom edge");
    for (const QWidget* widget : form.findChildren<QWidget*>()) {
        // Separate windows, widgets hidden within the form, and the bar with its own contents
        // cannot spoil the edge.
        if (widget->isWindow() || !widget->isVisibleTo(&form) || widget == &bar || bar.isAncestorOf(widget)) continue;
        const QRect shown = shownRect(*widget, form);
        if (shown.isEmpty()) continue;
        // QRect's bottom is the last row inside it: a widget at y 0 of height 100 ends at 99 and
        // passes above a bar at 100, while height 101 is a fault.
        if (shown.bottom() >= bar.y())
            faults.push_back(ControlPath(*widget, form) + " shows beside or below the status bar");
        if (qobject_cast<const QScrollBar*>(widget) && shown.size() != widget->size())
            faults.push_back(ControlPath(*widget, form) + " shows only in part");
    }
    return faults;
}

}  // namespace tarnwick::testing
