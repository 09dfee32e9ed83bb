#pragma once
// The busy state of a long operation: the hourglass over the whole program and one control of
// the window kept disabled. A handler holds the object as a local, so the saved pointer and the
// control come back on every way out of it, an error included. Objects may nest: each one
// destroyed puts back the pointer it saved, so an outer operation's hourglass stays.

#include "common/framework/form_conventions.h"

#include <QPointer>
#include <QWidget>

namespace tarnwick {

class ScreenPointer;

class HourGlassOn2 {
public:
    explicit HourGlassOn2(ScreenPointer& screenPointer) : screen_(screenPointer) {}
    ~HourGlassOn2();
    HourGlassOn2(const HourGlassOn2&) = delete;
    HourGlassOn2& operator=(const HourGlassOn2&) = delete;

    // Starts the busy state; window and control may each be none.
    void SetForm(QWidget* window, QWidget* control);
    // The normal pointer again (before a message box, say); the control stays disabled.
    void TurnOff();
    void TurnOn();
    // True when the program-wide pointer is the one saved at SetForm.
    bool IsOff() const;

private:
    void repaintWindow();

    ScreenPointer& screen_;
    QPointer<QWidget> window_;
    QPointer<QWidget> control_;
    MousePointer saved_ = MousePointer::Default;
};

}  // namespace tarnwick
