/*
 * Shows the hourglass and disables a control from SetForm until destruction, repainting the window
 * directly because a busy GUI thread handles no paint events.
 */
#include "common/framework/hour_glass_on2.h"

#include "common/framework/screen_pointer.h"

namespace tarnwick {

HourGlassOn2::~HourGlassOn2() {
    screen_.set(saved_);
    // A control deleted during the operation reads as null through its QPointer and is skipped.
    if (control_) control_->setEnabled(true);
    repaintWindow();
}

void HourGlassOn2::SetForm(QWidget* window, QWidget* control) {
    window_ = window;
    control_ = control;
    if (control_) control_->setEnabled(false);
    repaintWindow();
    saved_ = screen_.value();
    screen_.set(MousePointer::Hourglass);
    repaintWindow();
}

void HourGlassOn2::TurnOff() {
    // A nested object has saved the outer one's Hourglass; putting that back would still look
    // busy, so Arrow is shown.
    screen_.set(saved_ == MousePointer::Hourglass ? MousePointer::Arrow : saved_);
    repaintWindow();
}

void HourGlassOn2::TurnOn() {
    screen_.set(MousePointer::Hourglass);
    repaintWindow();
}

bool HourGlassOn2::IsOff() const { return screen_.value() == saved_; }

void HourGlassOn2::repaintWindow() {
    if (window_) window_->repaint();
}

}  // namespace tarnwick
