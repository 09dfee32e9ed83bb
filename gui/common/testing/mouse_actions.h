#pragma once
// The mouse as the tests drive it: QTest events sent to one widget, as a real press grabs the
// mouse for the widget it lands on until the button is released.

#include <QPoint>
#include <QWidget>

namespace tarnwick::testing {

// The pixel nearest to a point given in twips.
QPoint pixelPoint(double xTwips, double yTwips);

// Presses button at from, moves in steps to to with the button held, and releases it there.
void dragMouse(QWidget& widget, Qt::MouseButton button, QPoint from, QPoint to, int steps = 4);

}  // namespace tarnwick::testing
