#pragma once
// Controls of a window's design, made at their places in twips: windows that lay out
// their controls as rectangles, so that pages and boxes that share a place lie exactly on each
// other.

#include "common/framework/form_conventions.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

namespace tarnwick {

template <typename Control>
Control& placedControl(QWidget& parent, const char* name, const TwipRect& rect) {
    Control& control = addControl<Control>(parent, name);
    setTwipGeometry(control, rect);
    return control;
}

// A label, check box or option button with its caption.
template <typename Control = QLabel>
Control& placedCaption(QWidget& parent, const char* name, const char* caption, const TwipRect& rect) {
    Control& control = placedControl<Control>(parent, name, rect);
    control.setText(caption);
    return control;
}

inline QPushButton& placedButton(QWidget& parent, const char* name, const QString& caption, const TwipRect& rect) {
    QPushButton& control = addCommandButton(parent, name, caption);
    setTwipGeometry(control, rect);
    return control;
}

}  // namespace tarnwick
