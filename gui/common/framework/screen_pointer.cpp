/*
 * Keeps at most one entry of its own on Qt's override cursor stack: set pushes, replaces or pops
 * it, and the destructor pops what is left.
 */
#include "common/framework/screen_pointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace tarnwick {

ScreenPointer::~ScreenPointer() { set(MousePointer::Default); }

void ScreenPointer::set(MousePointer pointer) {
    value_ = pointer;
    if (pointer == MousePointer::Default) {
        if (overriding_) QGuiApplication::restoreOverrideCursor();
        overriding_ = false;
        return;
    }
    const QCursor cursor(cursorShapeOf(pointer));
    // Replaced in place, because a second push would need a second restore.
    if (overriding_)
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
    overriding_ = true;
}

}  // namespace tarnwick
