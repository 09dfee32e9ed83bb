/*
 * Converts twips to pixels and plays a drag on one widget as press, moves and release.
 */
#include "common/testing/mouse_actions.h"

#include "common/framework/form_conventions.h"

#include <QTest>

namespace tarnwick::testing {

QPoint pixelPoint(double xTwips, double yTwips) { return {twipsToPixels(xTwips), twipsToPixels(yTwips)}; }

void dragMouse(QWidget& widget, Qt::MouseButton button, QPoint from, QPoint to, int steps) {
    QTest::mousePress(&widget, button, Qt::NoModifier, from);
    // Multiplying before dividing makes the last move land exactly on the end point: 10 pixels in
    // 4 steps pass 3, 5, 8 and 10.
    for (int step = 1; step <= steps; ++step) QTest::mouseMove(&widget, from + (to - from) * step / steps);
    QTest::mouseRelease(&widget, button, Qt::NoModifier, to);
}

}  // namespace tarnwick::testing
