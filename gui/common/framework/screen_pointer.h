#pragma once
// The program-wide mouse pointer (VB's Screen.MousePointer): any pointer but Default is shown
// over every window of the program as Qt's override cursor; Default shows each widget's own.

#include "common/framework/form_conventions.h"

namespace tarnwick {

class ScreenPointer {
public:
    ScreenPointer() = default;
    ~ScreenPointer();
    ScreenPointer(const ScreenPointer&) = delete;
    ScreenPointer& operator=(const ScreenPointer&) = delete;

    MousePointer value() const { return value_; }
    void set(MousePointer pointer);

private:
    MousePointer value_ = MousePointer::Default;
    bool overriding_ = false;  // one override cursor of ours is on Qt's stack
};

}  // namespace tarnwick
